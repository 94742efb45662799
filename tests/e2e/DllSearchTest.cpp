// The installer loads no DLL from its own folder. An installer is run from a
// downloads folder that may hold anything; a DLL there named like a system
// one must not be loaded in its place.
//
// Copies of a marker DLL named like the DLLs that the installer, the shell
// and the first window load lie beside a prepared installer, and wine is
// told to prefer such files to its own (native before builtin), so it
// searches the program's folder first, as Windows does. The installer then
// starts, browses and installs; no copy may have been loaded in any phase.
#include "CaseSupport.h"
#include "Driver.h"
#include "Files.h"
#include "InstallerStart.h"
#include "ui/resource.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using driver::Window;
using driver::WindowKind;

const std::string BuildDir = E2E_BUILD_DIR;

const char* const PlantedDlls[] = {"shell32.dll", "shlwapi.dll", "shcore.dll", "uxtheme.dll"};
const char Overrides[] = "shell32,shlwapi,shcore,uxtheme=n,b";

struct VersionCase {
    const char* name;
    const char* version;  // wine's Windows version for the run
};
std::ostream& operator<<(std::ostream& out, const VersionCase& c) { return out << c.name; }

// An environment variable of this process, and so of the installer it
// starts, for as long as the object lives.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::string& value) : m_name(name) {
        ::SetEnvironmentVariableA(name, value.c_str());
    }
    ~ScopedEnvironment() { ::SetEnvironmentVariableA(m_name, nullptr); }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* m_name;
};

class DllSearch : public ::testing::TestWithParam<VersionCase> {
protected:
    void SetUp() override {
        RemoveTree(m_folder);
        ASSERT_TRUE(::CreateDirectoryA(m_folder.c_str(), nullptr));
        ASSERT_TRUE(::CreateDirectoryA(Markers().c_str(), nullptr));
        ASSERT_TRUE(::CreateDirectoryA(PlayerFolder().c_str(), nullptr));
        HANDLE player = ::CreateFileA((PlayerFolder() + "\\xmplay.exe").c_str(), GENERIC_WRITE, 0, nullptr,
                                      CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, player);
        ::CloseHandle(player);
        for (const char* dll : PlantedDlls)
            ASSERT_TRUE(::CopyFileA((BuildDir + "/fixtures/marker.dll").c_str(), (m_folder + "\\" + dll).c_str(), FALSE))
                << dll;
        ASSERT_TRUE(m_installer.MakeDemoCopy());
    }

    void TearDown() override {
        m_installer.Stop();
        if (!HasFailure()) RemoveTree(m_folder);
    }

    std::string Markers() const { return m_folder + "\\markers"; }
    std::string PlayerFolder() const { return m_folder + "\\XMPlay"; }

    // Each marker is reported once, in the phase that left it.
    void ExpectNoMarker(const char* phase) {
        for (const std::string& marker : ListFolder(Markers())) {
            if (std::find(m_reported.begin(), m_reported.end(), marker) != m_reported.end()) continue;
            ADD_FAILURE() << "loaded from the installer's folder during " << phase << ": " << marker;
            m_reported.push_back(marker);
        }
    }

    const std::string m_folder = e2e::InstallerCopyFolder() + "\\dll-search-" + GetParam().name;
    // The installer lies in the folder with the planted DLLs.
    e2e::InstallerStart m_installer{BuildDir, m_folder + "\\dll-search-" + GetParam().name + ".exe"};
    std::vector<std::string> m_reported;
};

TEST_P(DllSearch, LoadsNoPlantedDllWhileItStartsBrowsesAndInstalls) {
    // Wine takes the overrides from the Unix environment it starts with, so
    // they come from the test's entry in CMake, not from SetEnvironmentVariable.
    char overrides[128] = {};
    ::GetEnvironmentVariableA("WINEDLLOVERRIDES", overrides, sizeof overrides);
    ASSERT_STREQ(Overrides, overrides) << "run with WINEDLLOVERRIDES=" << Overrides;
    const ScopedEnvironment markers("MARKER_DLL_FOLDER", Markers());

    // Start: the dialog, its only window.
    const Window dialog = m_installer.StartDialog(GetParam().version);
    ASSERT_TRUE(dialog);
    ExpectNoMarker("start");

    // Browse: the shell's folder browser opens, and is cancelled.
    ASSERT_TRUE(dialog.ClickCheckBox(IDC_CHECK_XMPLAY));
    ASSERT_TRUE(dialog.SetControlText(IDC_EDIT_XMPLAY, PlayerFolder()));
    ASSERT_TRUE(dialog.ClickButton(IDC_BROWSE_XMPLAY));
    const Window browser = m_installer.Process().WaitForOwnedWindow(dialog.Handle(), WindowKind::FolderBrowser);
    EXPECT_TRUE(browser) << "no folder browser";
    if (browser) {
        ASSERT_TRUE(browser.ClickButton(IDCANCEL));
        ASSERT_TRUE(browser.WaitUntilGone());
    }
    ASSERT_TRUE(driver::WaitUntil([&] { return dialog.IsWindowEnabled(); }));
    ExpectNoMarker("browse");

    // Install: the plug-in lands in the player's folder.
    ASSERT_TRUE(dialog.ClickButton(IDOK));
    const Window box = m_installer.Process().WaitForOwnedWindow(dialog.Handle(), WindowKind::MessageBox);
    ASSERT_TRUE(box) << "no message box after Install";
    EXPECT_EQ("Success", box.Caption()) << driver::Escaped(box.MessageText());
    ASSERT_TRUE(box.ClickButton(IDOK));
    DWORD exitCode = 1;
    ASSERT_TRUE(m_installer.Process().WaitForExit(exitCode));
    EXPECT_EQ(0u, exitCode);
    const char* written = driver::RunsAs9x(GetParam().version) ? "xmp-demo9x.dll" : "xmp-demo.dll";
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA((PlayerFolder() + "\\" + written).c_str())) << written;
    ExpectNoMarker("install");
}

const VersionCase VersionCases[] = {
    {"win98", "win98"},
    {"nt40", "nt40"},
    {"win10", "win10"},
};
INSTANTIATE_TEST_SUITE_P(Installer, DllSearch, ::testing::ValuesIn(VersionCases), e2e::CaseName<VersionCase>);

}  // namespace
