// What the dialog suites share: where the cases put the players (what each
// player is comes from the installer's own table), the dialog's state as read
// from its windows, and the fixture that sets up the prefix's registry and drive C:, starts a prepared
// installer and answers it. Each suite lives in a file of its own beside this.
#pragma once

#include "CStringText.h"
#include "CaseSupport.h"
#include "Driver.h"
#include "Files.h"
#include "InstallerStart.h"
#include "InstallerVariant.h"
#include "Registry.h"
#include "install/PlayerTable.h"
#include "ui/resource.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cctype>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace dialog {

using driver::BoxIcon;
using driver::FolderBrowser;
using driver::Milliseconds;
using driver::Process;
using driver::Window;
using driver::WindowKind;

inline const std::string BuildDir = E2E_BUILD_DIR;
inline const char DemoTitle[] = "Demo Plugin v1.23";

// Everything a case puts on drive C: lies below this folder.
inline const std::string Root = "C:\\e2e-dialog";
inline const std::string ProgramFiles = Root + "\\pf";

// ---- Where the players lie ------------------------------------------------------

// Each player's folder name: below Root where the cases lay the players out,
// and below Program Files where the installer looks by default.
inline const char* const PlayerFolders[PlayerCount] = {"Winamp", "Winamp3", "XMPlay"};

inline std::string PlayerDir(int row) { return Root + "\\" + PlayerFolders[row]; }
inline std::string PluginDir(int row) {
    const std::string sub = PlayerTable[row].pluginSubdir;
    return sub.empty() ? PlayerDir(row) : PlayerDir(row) + "\\" + sub;
}
// A message naming a plug-in file as NT names it, for the naming of the run.
inline std::string ForNaming(std::string message, bool win9x) {
    const std::size_t at = message.find("demo.");
    if (win9x && at != std::string::npos) message.insert(at + 4, "9x");
    return message;
}

inline std::string PluginFile(int row, bool win9x) {
    const PlayerTarget& player = PlayerTable[row];
    return PluginDir(row) + "\\" + Str(win9x ? PluginFileName9x(player, "demo") : PluginFileNameNT(player, "demo"));
}


// ---- What the dialog shows ----------------------------------------------------

struct RowState {
    int check;
    std::string text;
    bool editEnabled, browseEnabled;
    bool operator==(const RowState& o) const {
        return check == o.check && text == o.text && editEnabled == o.editEnabled && browseEnabled == o.browseEnabled;
    }
};
struct DialogState {
    RowState rows[PlayerCount];
    bool installEnabled, cancelEnabled;
    bool operator==(const DialogState& o) const {
        for (int r = 0; r < PlayerCount; ++r)
            if (!(rows[r] == o.rows[r])) return false;
        return installEnabled == o.installEnabled && cancelEnabled == o.cancelEnabled;
    }
};
inline std::ostream& operator<<(std::ostream& out, const DialogState& s) {
    for (const RowState& r : s.rows)
        out << "[" << (r.check == BST_CHECKED ? "x" : r.check == BST_UNCHECKED ? " " : "?") << "] \"" << r.text
            << "\" edit " << (r.editEnabled ? "on" : "off") << ", browse " << (r.browseEnabled ? "on" : "off")
            << "; ";
    return out << "install " << (s.installEnabled ? "on" : "off") << ", cancel " << (s.cancelEnabled ? "on" : "off");
}

inline DialogState StateOf(const Window& dialog) {
    DialogState s;
    for (int r = 0; r < PlayerCount; ++r) {
        const PlayerTarget& player = PlayerTable[r];
        s.rows[r] = {dialog.CheckState(player.checkId), dialog.ControlText(player.editId),
                     dialog.IsEnabled(player.editId), dialog.IsEnabled(player.browseId)};
    }
    s.installEnabled = dialog.IsEnabled(IDOK);
    s.cancelEnabled = dialog.IsEnabled(IDCANCEL);
    return s;
}


// ---- The fixture ----------------------------------------------------------------

class DialogRun : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(ReadWholeFile(BuildDir + "/fixtures/nt/in_demo.dll", PayloadNT()));
        ASSERT_TRUE(ReadWholeFile(BuildDir + "/fixtures/9x/in_demo.dll", Payload9x()));
        ASSERT_NE(PayloadNT(), Payload9x()) << "the two builds must differ for the checks to tell them apart";
    }
    static std::vector<std::uint8_t>& PayloadNT() {
        static std::vector<std::uint8_t> bytes;
        return bytes;
    }
    static std::vector<std::uint8_t>& Payload9x() {
        static std::vector<std::uint8_t> bytes;
        return bytes;
    }
    static const std::vector<std::uint8_t>& Payload(bool win9x) { return win9x ? Payload9x() : PayloadNT(); }

    void SetUp() override {
        RemoveTree(Root);
        MakeDirectory(Root);
        for (const PlayerTarget& player : PlayerTable)
            m_registry.emplace_back(new ScopedRegistryValue(player.registryKey, player.registryValue));
        m_registry.emplace_back(
            new ScopedRegistryValue("Software\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir"));
        // No player in the registry, and the defaults below our own folder.
        for (int row = 0; row < PlayerCount; ++row) m_registry[row]->Remove();
        ASSERT_TRUE(m_registry[PlayerCount]->Set(ProgramFiles));
    }

    void TearDown() override {
        m_installer.Stop();
        m_registry.clear();
        // A failing case keeps its folders (and its installer) for a look by hand.
        if (!HasFailure()) RemoveTree(Root);
    }

    // A player folder with its executable and plug-in subdirectory.
    static void MakePlayer(int row, const std::string& dir) {
        MakeDirectory(dir);
        const PlayerTarget& player = PlayerTable[row];
        ASSERT_TRUE(MakeFile(dir + "\\" + player.executable, "player"));
        if (*player.pluginSubdir) MakeDirectory(dir + "\\" + player.pluginSubdir);
    }
    void SetRegistry(int row, const std::string& text) { ASSERT_TRUE(m_registry[row]->Set(text)); }

    // The usual layout: every player in its folder below Root, found through
    // the registry the way each player records itself.
    void AddAllPlayers() {
        for (int row = 0; row < PlayerCount; ++row) MakePlayer(row, PlayerDir(row));
        SetRegistry(PlayerWinamp2, "\"" + PlayerDir(PlayerWinamp2) + "\\uninstall.exe\"");
        SetRegistry(PlayerWinamp3, PlayerDir(PlayerWinamp3) + "\\uninstall.exe");
        SetRegistry(PlayerXMPlay, PlayerDir(PlayerXMPlay) + "\\xmplay.exe,0");
    }

    // Starts the installer prepared with the sample plug-in and waits for its
    // dialog, which must be its only window.
    Window Start(const std::string& version = "") {
        if (!m_installer.MakeCopy(SlotFill::Image(PayloadNT()), SlotFill::Image(Payload9x()))) return Window();
        const Window dialog = m_installer.StartDialog(version);
        if (dialog) {
            EXPECT_EQ(DemoTitle, dialog.Caption());
        }
        return dialog;
    }

    // Waits until the dialog is back in charge after a nested window closed:
    // enabled, answering, and nothing else of the program on screen.
    void ExpectDialogAlone(const Window& dialog) {
        EXPECT_TRUE(driver::WaitUntil([&] { return dialog.IsWindowEnabled(); })) << "the dialog stayed disabled";
        EXPECT_TRUE(dialog.Answers());
        const std::vector<Window> windows = m_installer.Process().VisibleWindows();
        EXPECT_EQ(1u, windows.size());
        for (const Window& w : windows)
            if (w.Handle() != dialog.Handle())
                ADD_FAILURE() << "also shown: " << driver::WindowKindName(w.Kind()) << " \"" << w.Caption() << "\" "
                              << driver::Escaped(w.MessageText());
    }

    // The one message box that the dialog owns now; checks that it is the
    // only other window.
    Window TakeMessageBox(const Window& dialog) {
        const Window box = m_installer.Process().WaitForOwnedWindow(dialog.Handle(), WindowKind::MessageBox);
        if (!box) {
            ADD_FAILURE() << "no message box owned by the dialog";
            return box;
        }
        EXPECT_TRUE(box.Answers());
        EXPECT_EQ(2u, m_installer.Process().VisibleWindows().size()) << "one message box at a time";
        EXPECT_TRUE(dialog.IsVisible()) << "the dialog stays on screen behind its message box";
        EXPECT_FALSE(dialog.IsWindowEnabled()) << "the box is modal to the dialog";
        return box;
    }

    void ExpectEndsQuietly(const Window& dialog) {
        EXPECT_TRUE(dialog.WaitUntilGone()) << "the dialog stayed open";
        DWORD exitCode = 0;
        ASSERT_TRUE(m_installer.Process().WaitForExit(exitCode)) << "the installer did not end";
        EXPECT_FALSE(driver::IsExceptionCode(exitCode)) << "crashed with 0x" << std::hex << exitCode;
        EXPECT_EQ(0u, exitCode);
        for (const std::string& w : m_installer.Process().WindowsSeenWhileWaiting()) ADD_FAILURE() << "then showed " << w;
    }

    // Confirms the success box and checks the end: the box first, with the
    // dialog still open behind it, then the program ends.
    void ExpectSuccessAndEnd(const Window& dialog) {
        const Window box = TakeMessageBox(dialog);
        ASSERT_TRUE(box);
        EXPECT_EQ("Success", box.Caption());
        EXPECT_EQ("Installation successful!", box.MessageText());
        EXPECT_EQ(BoxIcon::None, box.MessageIcon());
        Shot("success");
        ASSERT_TRUE(box.ClickButton(IDOK));
        ExpectEndsQuietly(dialog);
    }

    // Checks that a player's folder holds the build for the platform under
    // its name for the platform, byte for byte, and not the other name.
    static void ExpectInstalled(int row, bool win9x) {
        const std::string written = PluginFile(row, win9x), other = PluginFile(row, !win9x);
        EXPECT_TRUE(FileBytes(written) == Payload(win9x)) << written << " does not hold the "
                                                          << (win9x ? "9x" : "NT") << " build";
        EXPECT_FALSE(Exists(other)) << other << " should have been removed";
    }

    // A screenshot of what the case shows, for a look by eye.
    void Shot(const std::string& what) const {
        const std::string folder = BuildDir + "/e2e-shots";
        ::CreateDirectoryA(folder.c_str(), nullptr);
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::string file;
        for (char c : name + "-" + what) file += isalnum(static_cast<unsigned char>(c)) || c == '-' ? c : '_';
        driver::SaveScreenshot(folder + "/" + file + ".bmp");
    }

    // Each case its own copy, named for the test, so that wine's per-program
    // Windows version applies to this run only.
    e2e::InstallerStart m_installer{BuildDir, e2e::InstallerCopyFolder() + "\\" + CopyName()};

private:
    static std::string CopyName() {
        std::string exe;
        for (char c : "dialog-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()))
            exe += isalnum(static_cast<unsigned char>(c)) || c == '-' ? c : '_';
        return exe + ".exe";
    }

    std::vector<std::unique_ptr<ScopedRegistryValue>> m_registry;
};

}  // namespace dialog
