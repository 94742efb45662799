// Where the installer, a 32-bit program, looks for the players: on 32-bit
// Windows and on 64-bit Windows, where it runs under WOW64 and sees the
// 32-bit view of the registry and "Program Files (x86)" as its Program
// Files, as the players' own (32-bit) installers did. The harness says which
// the prefix is (WINEARCH, win32 or win64: the matrix's row win10-64 runs the
// suite in a 64-bit one).
#include "CaseSupport.h"
#include "Driver.h"
#include "InstallerStart.h"
#include "Registry.h"
#include "install/PlayerTable.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using driver::Window;

const std::string BuildDir = E2E_BUILD_DIR;
const char CurrentVersion[] = "Software\\Microsoft\\Windows\\CurrentVersion";

// ProgramFilesDir in one view of the registry; empty when it cannot be read.
std::string ProgramFilesDir(REGSAM view) {
    HKEY key = nullptr;
    char text[MAX_PATH] = {};
    DWORD size = sizeof text - 1, type = 0;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, CurrentVersion, 0, KEY_QUERY_VALUE | view, &key) != ERROR_SUCCESS)
        return std::string();
    const LONG read =
        ::RegQueryValueExA(key, "ProgramFilesDir", nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
    ::RegCloseKey(key);
    return read == ERROR_SUCCESS && type == REG_SZ ? std::string(text) : std::string();
}

bool RunsUnderWow64(HANDLE process) {
    typedef BOOL(WINAPI * IsWow64ProcessFn)(HANDLE, BOOL*);
    auto isWow64 = reinterpret_cast<IsWow64ProcessFn>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleA("kernel32.dll"), "IsWow64Process")));
    BOOL wow64 = FALSE;
    return isWow64 && isWow64(process, &wow64) && wow64;
}

TEST(SystemView, DefaultsLieInTheProgramFilesOf32BitPrograms) {
    // No player recorded anywhere: every row shows its default folder.
    std::vector<std::unique_ptr<ScopedRegistryValue>> registry;
    for (const PlayerTarget& row : PlayerTable) {
        registry.emplace_back(new ScopedRegistryValue(row.registryKey, row.registryValue));
        registry.back()->Remove();
    }
    const std::string programFiles = ProgramFilesDir(0);  // this test is a 32-bit program too
    ASSERT_FALSE(programFiles.empty());

    e2e::InstallerStart installer(BuildDir, e2e::InstallerCopyFolder() + "\\system-view.exe");
    ASSERT_TRUE(installer.MakeDemoCopy());
    const Window dialog = installer.StartDialog();
    ASSERT_TRUE(dialog);

    HANDLE handle = ::OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, installer.Process().Id());
    ASSERT_NE(nullptr, handle);
    const bool wow64 = RunsUnderWow64(handle);
    ::CloseHandle(handle);
    std::printf("installer.exe runs under WOW64: %s; its Program Files: %s\n", wow64 ? "yes" : "no",
                programFiles.c_str());
    char arch[16] = {};
    ::GetEnvironmentVariableA("WINEARCH", arch, sizeof arch);
    EXPECT_EQ(std::string(arch) == "win64", wow64) << "in a prefix made with WINEARCH=" << arch;
    if (wow64) {
        const std::string native = ProgramFilesDir(KEY_WOW64_64KEY);
        EXPECT_EQ(native + " (x86)", programFiles) << "the 32-bit programs' folder beside the 64-bit ones'";
    }

    for (const PlayerTarget& row : PlayerTable) {
        EXPECT_EQ(programFiles + "\\" + row.defaultFolder, dialog.ControlText(row.editId)) << row.label;
        EXPECT_EQ(BST_UNCHECKED, dialog.CheckState(row.checkId)) << row.label;
    }
    ASSERT_TRUE(dialog.ClickButton(IDCANCEL));
    EXPECT_TRUE(dialog.WaitUntilGone());
    DWORD exitCode = 1;
    EXPECT_TRUE(installer.Process().WaitForExit(exitCode));
    EXPECT_EQ(0u, exitCode);
}

}  // namespace
