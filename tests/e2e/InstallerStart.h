// One run of the installer in an end-to-end case: a copy of the built
// installer with its slots filled, wine's Windows version for that copy, and
// the process started from it.
#pragma once

#include "Driver.h"
#include "InstallerVariant.h"

#include <memory>
#include <string>
#include <vector>

namespace e2e {

class InstallerStart {
public:
    // `buildDir` is the Windows build tree as wine sees it; `copyPath` the
    // copy's Windows path. Wine keeps its per-program settings by file name,
    // so each case needs a copy named for it alone.
    InstallerStart(std::string buildDir, std::string copyPath);
    // Ends the program and puts the version setting back; the copy goes
    // unless the test failed, so that a failing case can be run by hand.
    ~InstallerStart();
    InstallerStart(const InstallerStart&) = delete;
    InstallerStart& operator=(const InstallerStart&) = delete;

    // Writes the copy with these slots; false (a test failure) when it cannot.
    bool MakeCopy(const SlotFill& nt, const SlotFill& x9);
    // The copy prepared with the sample plug-in's two builds.
    bool MakeDemoCopy();
    // The same, written as an author writes it: by the Windows build of
    // prepare-installer from the build tree.
    bool PrepareDemoCopy();

    const std::string& Path() const { return m_path; }

    // Sets the copy's Windows version (empty: the run's default), starts it
    // and waits for its first windows. Empty (a test failure) when the
    // setting was refused or the program could not start.
    std::vector<driver::Window> StartAndWait(const std::string& version = "");
    // As StartAndWait, for a case that expects the dialog: the dialog when it
    // is the program's only window, else a null Window and a test failure.
    driver::Window StartDialog(const std::string& version = "");

    // Ends the program if it still runs and puts the version setting back,
    // for a case that clears up around the program before the copy goes.
    void Stop();

    driver::Process& Process() { return m_process; }

private:
    std::string m_buildDir, m_path;
    bool m_made = false;
    std::unique_ptr<driver::ScopedWineWindowsVersion> m_version;
    driver::Process m_process;
};

}  // namespace e2e
