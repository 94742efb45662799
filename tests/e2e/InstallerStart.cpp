#include "InstallerStart.h"

#include "CaseSupport.h"
#include "Files.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <string>
#include <utility>

namespace e2e {

namespace {
std::string FileNameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('\\');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Runs a Windows program to its end; false with `error` when it failed.
bool RunToEnd(const std::string& commandLine, std::string& error) {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    std::string line = commandLine;
    if (!::CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        error = "cannot start " + commandLine;
        return false;
    }
    ::CloseHandle(process.hThread);
    DWORD exitCode = 1;
    const bool ended = ::WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0;
    ::GetExitCodeProcess(process.hProcess, &exitCode);
    ::CloseHandle(process.hProcess);
    if (!ended || exitCode != 0) error = commandLine + " ended with " + std::to_string(exitCode);
    return ended && exitCode == 0;
}
}  // namespace

InstallerStart::InstallerStart(std::string buildDir, std::string copyPath)
    : m_buildDir(std::move(buildDir)), m_path(std::move(copyPath)) {}

InstallerStart::~InstallerStart() {
    Stop();
    if (m_made && !::testing::Test::HasFailure()) ::DeleteFileA(m_path.c_str());
}

void InstallerStart::Stop() {
    m_process.Terminate();
    m_version.reset();
}

bool InstallerStart::MakeCopy(const SlotFill& nt, const SlotFill& x9) {
    std::string error;
    m_made = MakeInstallerVariant(m_buildDir + "/installer.exe", m_path, nt, x9, error);
    if (!m_made) ADD_FAILURE() << error;
    return m_made;
}

bool InstallerStart::MakeDemoCopy() {
    std::vector<std::uint8_t> nt, x9;
    for (const auto& build : {std::make_pair("nt", &nt), std::make_pair("9x", &x9)}) {
        const std::string path = m_buildDir + "/fixtures/" + build.first + "/in_demo.dll";
        if (!ReadWholeFile(path, *build.second)) {
            ADD_FAILURE() << "missing fixture " << path;
            return false;
        }
    }
    return MakeCopy(SlotFill::Image(nt), SlotFill::Image(x9));
}

bool InstallerStart::PrepareDemoCopy() {
    ::DeleteFileA(m_path.c_str());  // so that a copy left from before cannot pass for this one
    const std::string fixtures = m_buildDir + "/fixtures/";
    std::string error;
    m_made = RunToEnd("\"" + m_buildDir + "/prepare-installer.exe\" --nt \"" + fixtures + "nt/in_demo.dll\" --9x \"" +
                          fixtures + "9x/in_demo.dll\" -o \"" + m_path + "\" \"" + m_buildDir + "/installer.exe\"",
                      error);
    if (!m_made) ADD_FAILURE() << error;
    return m_made;
}

std::vector<driver::Window> InstallerStart::StartAndWait(const std::string& version) {
    m_version.reset(new driver::ScopedWineWindowsVersion(FileNameOf(m_path), version));
    if (!m_version->Ok()) {
        ADD_FAILURE() << "cannot set wine's Windows version \"" << version << "\" for " << m_path;
        return {};
    }
    std::string error;
    if (!m_process.Start(m_path, error)) {
        ADD_FAILURE() << error;
        return {};
    }
    return m_process.WaitForWindows();
}

driver::Window InstallerStart::StartDialog(const std::string& version) {
    const std::vector<driver::Window> windows = StartAndWait(version);
    if (windows.size() != 1 || windows.front().Kind() != driver::WindowKind::Dialog) {
        ADD_FAILURE() << "expected the dialog alone, saw" << Describe(windows);
        return driver::Window();
    }
    return windows.front();
}

}  // namespace e2e
