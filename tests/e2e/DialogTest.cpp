// The installer's dialog, end to end: the prepared installer under wine, its
// players set up in the prefix's registry and on its drive C:, driven only
// through its windows; what it writes is checked on disk afterwards.
#include "CaseSupport.h"
#include "Driver.h"
#include "InstallerVariant.h"
#include "payload/ByteView.h"
#include "ui/resource.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using driver::BoxIcon;
using e2e::CaseName;
using e2e::Describe;
using e2e::TempFolder;
using driver::FolderBrowser;
using driver::Milliseconds;
using driver::Process;
using driver::Window;
using driver::WindowKind;

const std::string BuildDir = E2E_BUILD_DIR;
const char DemoTitle[] = "Demo Plugin v1.23";

// Everything a case puts on drive C: lies below this folder.
const std::string Root = "C:\\e2e-dialog";
const std::string ProgramFiles = Root + "\\pf";

// ---- The players, as the tests expect the installer to see them ------------

struct Player {
    const char* folder;       // below Root
    const char* executable;
    const char* pluginSubdir; // "" for the player folder itself
    const char* prefix;
    const char* suffix;
    const char* registryKey;  // under HKEY_LOCAL_MACHINE
    const char* registryValue;
    const char* browseTitle;
    int check, edit, browse;
};

const Player Players[3] = {
    {"Winamp", "winamp.exe", "Plugins", "in_", ".dll",
     "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Winamp", "UninstallString", "Select Winamp 2 directory",
     IDC_CHECK_WINAMP2, IDC_EDIT_WINAMP2, IDC_BROWSE_WINAMP2},
    {"Winamp3", "studio.exe", "Wacs", "cnv_", ".wac",
     "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Winamp3", "UninstallString",
     "Select Winamp 3 directory", IDC_CHECK_WINAMP3, IDC_EDIT_WINAMP3, IDC_BROWSE_WINAMP3},
    {"XMPlay", "xmplay.exe", "", "xmp-", ".dll", "Software\\Classes\\XMPlay\\DefaultIcon", "",
     "Select XMPlay directory", IDC_CHECK_XMPLAY, IDC_EDIT_XMPLAY, IDC_BROWSE_XMPLAY},
};

std::string PlayerDir(int row) { return Root + "\\" + Players[row].folder; }
std::string PluginDir(int row) {
    const std::string sub = Players[row].pluginSubdir;
    return sub.empty() ? PlayerDir(row) : PlayerDir(row) + "\\" + sub;
}
// A message naming a plug-in file as NT names it, for the naming of the run.
std::string ForNaming(std::string message, bool win9x) {
    const std::size_t at = message.find("demo.");
    if (win9x && at != std::string::npos) message.insert(at + 4, "9x");
    return message;
}

std::string PluginFile(int row, bool win9x) {
    return PluginDir(row) + "\\" + Players[row].prefix + "demo" + (win9x ? "9x" : "") + Players[row].suffix;
}

// ---- Files ------------------------------------------------------------------

bool Exists(const std::string& path) { return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool WriteFileBytes(const std::string& path, const std::string& bytes) {
    HANDLE file = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD done = 0;
    const bool ok = ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr) &&
                    done == bytes.size();
    return ::CloseHandle(file) && ok;
}

std::vector<std::uint8_t> FileBytes(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    if (!ReadWholeFile(path, bytes)) bytes.clear();
    return bytes;
}

void RemoveTree(const std::string& path) {
    WIN32_FIND_DATAA entry;
    HANDLE find = ::FindFirstFileA((path + "\\*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = entry.cFileName;
            if (name == "." || name == "..") continue;
            const std::string child = path + "\\" + name;
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) RemoveTree(child);
            else ::DeleteFileA(child.c_str());
        } while (::FindNextFileA(find, &entry));
        ::FindClose(find);
    }
    ::RemoveDirectoryA(path.c_str());
}

void MakeDirs(const std::string& path) {
    for (std::size_t at = path.find('\\', 3); at != std::string::npos; at = path.find('\\', at + 1))
        ::CreateDirectoryA(path.substr(0, at).c_str(), nullptr);
    ::CreateDirectoryA(path.c_str(), nullptr);
}

// Every file below a folder, as "relative\\path" = bytes.
void ListFiles(const std::string& base, const std::string& relative,
               std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& out) {
    WIN32_FIND_DATAA entry;
    const std::string folder = relative.empty() ? base : base + "\\" + relative;
    HANDLE find = ::FindFirstFileA((folder + "\\*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        const std::string name = entry.cFileName;
        if (name == "." || name == "..") continue;
        const std::string child = relative.empty() ? name : relative + "\\" + name;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            out.emplace_back(child + "\\", std::vector<std::uint8_t>());
            ListFiles(base, child, out);
        } else {
            out.emplace_back(child, FileBytes(base + "\\" + child));
        }
    } while (::FindNextFileA(find, &entry));
    ::FindClose(find);
}

// ---- The registry: one value, put back as it was ----------------------------

class ScopedRegistryValue {
public:
    ScopedRegistryValue(std::string key, std::string value) : m_key(std::move(key)), m_value(std::move(value)) {
        HKEY handle = nullptr;
        if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, m_key.c_str(), 0, KEY_QUERY_VALUE, &handle) == ERROR_SUCCESS) {
            BYTE data[1024];
            DWORD size = sizeof data, type = 0;
            if (::RegQueryValueExA(handle, m_value.c_str(), nullptr, &type, data, &size) == ERROR_SUCCESS) {
                m_had = true;
                m_type = type;
                m_data.assign(data, data + size);
            }
            ::RegCloseKey(handle);
        }
        // The keys that do not exist yet, deepest last, to remove afterwards.
        for (std::size_t at = 0; at != std::string::npos;) {
            at = m_key.find('\\', at + 1);
            const std::string prefix = m_key.substr(0, at);
            if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, prefix.c_str(), 0, KEY_QUERY_VALUE, &handle) == ERROR_SUCCESS)
                ::RegCloseKey(handle);
            else
                m_created.push_back(prefix);
        }
    }
    ~ScopedRegistryValue() {
        if (m_had) {
            Write(m_type, m_data.data(), static_cast<DWORD>(m_data.size()));
        } else {
            Remove();
            for (auto key = m_created.rbegin(); key != m_created.rend(); ++key)
                ::RegDeleteKeyA(HKEY_LOCAL_MACHINE, key->c_str());
        }
    }
    ScopedRegistryValue(const ScopedRegistryValue&) = delete;
    ScopedRegistryValue& operator=(const ScopedRegistryValue&) = delete;

    bool Set(const std::string& text) const {
        return Write(REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), static_cast<DWORD>(text.size() + 1));
    }
    void Remove() const {
        HKEY handle = nullptr;
        if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, m_key.c_str(), 0, KEY_SET_VALUE, &handle) != ERROR_SUCCESS) return;
        ::RegDeleteValueA(handle, m_value.c_str());
        ::RegCloseKey(handle);
    }

private:
    bool Write(DWORD type, const BYTE* data, DWORD size) const {
        HKEY handle = nullptr;
        if (::RegCreateKeyExA(HKEY_LOCAL_MACHINE, m_key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &handle,
                              nullptr) != ERROR_SUCCESS)
            return false;
        const bool ok = ::RegSetValueExA(handle, m_value.c_str(), 0, type, data, size) == ERROR_SUCCESS;
        ::RegCloseKey(handle);
        return ok;
    }

    std::string m_key, m_value;
    bool m_had = false;
    DWORD m_type = 0;
    std::vector<BYTE> m_data;
    std::vector<std::string> m_created;
};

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
    RowState rows[3];
    bool installEnabled, cancelEnabled;
    bool operator==(const DialogState& o) const {
        for (int r = 0; r < 3; ++r)
            if (!(rows[r] == o.rows[r])) return false;
        return installEnabled == o.installEnabled && cancelEnabled == o.cancelEnabled;
    }
};
std::ostream& operator<<(std::ostream& out, const DialogState& s) {
    for (const RowState& r : s.rows)
        out << "[" << (r.check == BST_CHECKED ? "x" : r.check == BST_UNCHECKED ? " " : "?") << "] \"" << r.text
            << "\" edit " << (r.editEnabled ? "on" : "off") << ", browse " << (r.browseEnabled ? "on" : "off")
            << "; ";
    return out << "install " << (s.installEnabled ? "on" : "off") << ", cancel " << (s.cancelEnabled ? "on" : "off");
}

DialogState StateOf(const Window& dialog) {
    DialogState s;
    for (int r = 0; r < 3; ++r)
        s.rows[r] = {dialog.CheckState(Players[r].check), dialog.ControlText(Players[r].edit),
                     dialog.IsEnabled(Players[r].edit), dialog.IsEnabled(Players[r].browse)};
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
        MakeDirs(Root);
        for (const Player& p : Players) m_registry.emplace_back(new ScopedRegistryValue(p.registryKey, p.registryValue));
        m_registry.emplace_back(
            new ScopedRegistryValue("Software\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir"));
        // No player in the registry, and the defaults below our own folder.
        for (int row = 0; row < 3; ++row) m_registry[row]->Remove();
        ASSERT_TRUE(m_registry[3]->Set(ProgramFiles));
    }

    void TearDown() override {
        m_process.Terminate();
        m_version.reset();
        m_registry.clear();
        // A failing case keeps its folders and installer for a look by hand.
        if (!HasFailure()) {
            RemoveTree(Root);
            if (!m_installer.empty()) ::DeleteFileA(m_installer.c_str());
        }
    }

    // A player folder with its executable and plug-in subdirectory.
    static void MakePlayer(int row, const std::string& dir) {
        MakeDirs(dir);
        ASSERT_TRUE(WriteFileBytes(dir + "\\" + Players[row].executable, "player"));
        if (*Players[row].pluginSubdir) MakeDirs(dir + "\\" + Players[row].pluginSubdir);
    }
    void SetRegistry(int row, const std::string& text) { ASSERT_TRUE(m_registry[row]->Set(text)); }

    // The usual layout: every player in its folder below Root, found through
    // the registry the way each player records itself.
    void AddAllPlayers() {
        for (int row = 0; row < 3; ++row) MakePlayer(row, PlayerDir(row));
        SetRegistry(0, "\"" + PlayerDir(0) + "\\uninstall.exe\"");
        SetRegistry(1, PlayerDir(1) + "\\uninstall.exe");
        SetRegistry(2, PlayerDir(2) + "\\xmplay.exe,0");
    }

    // Starts a prepared installer (its own copy per case name, so that wine's
    // per-program Windows version applies to this run only) and waits for
    // its dialog, which must be its only window.
    Window Start(const std::string& version = "") {
        const std::string name = "dialog-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::string exe;
        for (char c : name) exe += isalnum(static_cast<unsigned char>(c)) || c == '-' ? c : '_';
        exe += ".exe";
        m_installer = TempFolder() + "\\" + exe;
        std::string error;
        if (!MakeInstallerVariant(BuildDir + "/installer.exe", m_installer, SlotFill::Image(PayloadNT()),
                                  SlotFill::Image(Payload9x()), error)) {
            ADD_FAILURE() << error;
            return Window();
        }
        m_version.reset(new driver::ScopedWineWindowsVersion(exe, version));
        EXPECT_TRUE(m_version->Ok());
        if (!m_process.Start(m_installer, error)) {
            ADD_FAILURE() << error;
            return Window();
        }
        const std::vector<Window> windows = m_process.WaitForWindows();
        if (windows.size() != 1 || windows.front().Kind() != WindowKind::Dialog) {
            ADD_FAILURE() << "expected the dialog alone, saw " << windows.size() << " windows";
            return Window();
        }
        EXPECT_EQ(DemoTitle, windows.front().Caption());
        return windows.front();
    }

    // Waits until the dialog is back in charge after a nested window closed:
    // enabled, answering, and nothing else of the program on screen.
    void ExpectDialogAlone(const Window& dialog) {
        EXPECT_TRUE(driver::WaitUntil([&] { return dialog.IsWindowEnabled(); })) << "the dialog stayed disabled";
        EXPECT_TRUE(dialog.Answers());
        const std::vector<Window> windows = m_process.VisibleWindows();
        EXPECT_EQ(1u, windows.size());
        for (const Window& w : windows)
            if (w.Handle() != dialog.Handle())
                ADD_FAILURE() << "also shown: " << driver::WindowKindName(w.Kind()) << " \"" << w.Caption() << "\" "
                              << driver::Escaped(w.MessageText());
    }

    // The one message box that the dialog owns now; checks that it is the
    // only other window.
    Window TakeMessageBox(const Window& dialog) {
        const Window box = m_process.WaitForOwnedWindow(dialog.Handle(), WindowKind::MessageBox);
        if (!box) {
            ADD_FAILURE() << "no message box owned by the dialog";
            return box;
        }
        EXPECT_TRUE(box.Answers());
        EXPECT_EQ(2u, m_process.VisibleWindows().size()) << "one message box at a time";
        EXPECT_TRUE(dialog.IsVisible()) << "the dialog stays on screen behind its message box";
        EXPECT_FALSE(dialog.IsWindowEnabled()) << "the box is modal to the dialog";
        return box;
    }

    void ExpectEndsQuietly(const Window& dialog) {
        EXPECT_TRUE(dialog.WaitUntilGone()) << "the dialog stayed open";
        DWORD exitCode = 0;
        ASSERT_TRUE(m_process.WaitForExit(exitCode)) << "the installer did not end";
        EXPECT_EQ(0u, exitCode);
        for (const std::string& w : m_process.WindowsSeenWhileWaiting()) ADD_FAILURE() << "then showed " << w;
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

    Process m_process;

private:
    std::vector<std::unique_ptr<ScopedRegistryValue>> m_registry;
    std::unique_ptr<driver::ScopedWineWindowsVersion> m_version;
    std::string m_installer;
};

// ---- Opening: texts, ticks and enabled states from discovery ------------------------

// How one row is set up before the dialog opens.
enum class Setup { None, Registry, RegistryMissing, Default };

struct OpeningCase {
    const char* name;
    Setup rows[3];
};
std::ostream& operator<<(std::ostream& out, const OpeningCase& c) { return out << c.name; }

class Opening : public DialogRun, public ::testing::WithParamInterface<OpeningCase> {};

TEST_P(Opening, TicksExactlyThePlayersFound) {
    const OpeningCase& c = GetParam();
    DialogState expected{};
    bool any = false;
    for (int row = 0; row < 3; ++row) {
        std::string text;
        bool present = false;
        const std::string registered = PlayerDir(row) + "\\";
        switch (c.rows[row]) {
            case Setup::None: text = ProgramFiles + "\\" + Players[row].folder; break;
            case Setup::Registry:
                MakePlayer(row, PlayerDir(row));
                present = true;
                text = registered;
                break;
            case Setup::RegistryMissing: text = registered; break;
            case Setup::Default:
                MakePlayer(row, ProgramFiles + "\\" + Players[row].folder);
                present = true;
                text = ProgramFiles + "\\" + Players[row].folder;
                break;
        }
        if (c.rows[row] == Setup::Registry || c.rows[row] == Setup::RegistryMissing)
            SetRegistry(row, row == 2 ? PlayerDir(row) + "\\xmplay.exe,1" : "\"" + PlayerDir(row) + "\\uninstall.exe\"");
        expected.rows[row] = {present ? BST_CHECKED : BST_UNCHECKED, text, present, present};
        any |= present;
    }
    expected.installEnabled = any;
    expected.cancelEnabled = true;

    const Window dialog = Start();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(expected, StateOf(dialog));
    Shot("open");
    ASSERT_TRUE(dialog.ClickButton(IDCANCEL));
    ExpectEndsQuietly(dialog);
}

const OpeningCase OpeningCases[] = {
    {"all-registered", {Setup::Registry, Setup::Registry, Setup::Registry}},
    {"none-found", {Setup::None, Setup::None, Setup::None}},
    // A registry entry whose folder is gone leaves its text but no tick.
    {"mixed", {Setup::RegistryMissing, Setup::Default, Setup::Registry}},
    {"defaults-exist", {Setup::Default, Setup::Default, Setup::None}},
};
INSTANTIATE_TEST_SUITE_P(Dialog, Opening, ::testing::ValuesIn(OpeningCases),
                         CaseName<OpeningCase>);

// ---- Ticking and clearing: enabled states follow, texts stay ----------------

using Ticking = DialogRun;

TEST_F(Ticking, EnablesRowsAndInstallAndKeepsTexts) {
    const Window dialog = Start();
    ASSERT_TRUE(dialog);
    DialogState expected = StateOf(dialog);
    for (const RowState& row : expected.rows) ASSERT_EQ(BST_UNCHECKED, row.check);
    EXPECT_FALSE(expected.installEnabled);
    EXPECT_TRUE(expected.cancelEnabled);

    // Each step: click a row's box, then the whole dialog must read as expected.
    const std::string typed = "D:\\typed by hand\\";
    auto tick = [&](int row, bool on) {
        ASSERT_TRUE(dialog.ClickCheckBox(Players[row].check));
        RowState& r = expected.rows[row];
        r.check = on ? BST_CHECKED : BST_UNCHECKED;
        r.editEnabled = r.browseEnabled = on;
        expected.installEnabled = false;
        for (const RowState& any : expected.rows) expected.installEnabled |= any.check == BST_CHECKED;
        EXPECT_EQ(expected, StateOf(dialog)) << "after " << (on ? "ticking" : "clearing") << " row " << row;
    };
    tick(1, true);
    Shot("one-ticked");
    ASSERT_TRUE(dialog.SetControlText(Players[1].edit, typed));
    expected.rows[1].text = typed;
    tick(2, true);
    tick(1, false);
    tick(0, true);
    tick(2, false);
    tick(0, false);  // the last one: Install off again
    tick(1, true);   // the typed text is still there
    EXPECT_EQ(typed, dialog.ControlText(Players[1].edit));

    ASSERT_TRUE(dialog.ClickButton(IDCANCEL));
    ExpectEndsQuietly(dialog);
}

// ---- Caption and intro ---------------------------------------------------------------

using Texts = DialogRun;

TEST_F(Texts, CaptionAndIntroCarryTheTitle) {
    const Window dialog = Start();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(DemoTitle, dialog.Caption());
    EXPECT_EQ(
        "This installer will add Demo Plugin v1.23 to the plugin directory for the players specified below.\n\n"
        "Please make sure all of the players are closed before attempting to install.",
        dialog.ControlText(IDC_INTRO));
    ASSERT_TRUE(dialog.ClickButton(IDCANCEL));
    ExpectEndsQuietly(dialog);
}

// ---- Install ---------------------------------------------------------------------------

struct InstallCase {
    const char* name;
    const char* version;  // wine's Windows version for the run
    bool win9x;           // the naming and the build expected
    bool byEnterKey;
};
std::ostream& operator<<(std::ostream& out, const InstallCase& c) { return out << c.name; }

class FullInstall : public DialogRun, public ::testing::WithParamInterface<InstallCase> {};

TEST_P(FullInstall, WritesEveryPlayerThenReportsSuccessAndEnds) {
    const InstallCase& c = GetParam();
    AddAllPlayers();
    // Earlier copies under both names, to be replaced.
    for (int row = 0; row < 3; ++row)
        for (bool win9x : {false, true}) ASSERT_TRUE(WriteFileBytes(PluginFile(row, win9x), "an earlier copy"));
    const Window dialog = Start(c.version);
    ASSERT_TRUE(dialog);
    if (c.byEnterKey) {
        ASSERT_TRUE(dialog.PressKey(VK_RETURN)) << "the focus never reached the dialog";
    } else {
        ASSERT_TRUE(dialog.ClickButton(IDOK));
    }
    ExpectSuccessAndEnd(dialog);
    const bool win9x = *c.version ? c.win9x : driver::RunsAs9x("");
    for (int row = 0; row < 3; ++row) ExpectInstalled(row, win9x);
}

const InstallCase InstallCases[] = {
    {"nt", "", false, false},
    {"win98", "win98", true, false},
    {"winme", "winme", true, false},
    {"enter-key", "", false, true},
};
INSTANTIATE_TEST_SUITE_P(Dialog, FullInstall, ::testing::ValuesIn(InstallCases),
                         CaseName<InstallCase>);

// A failure in the second row: one error box, the first row installed, the
// third not attempted, the dialog as before; Install again repeats all rows.
enum class Break { NoExecutable, PluginFileIsAFolder };
struct FailureCase {
    const char* name;
    Break how;
    const char* message;
};
std::ostream& operator<<(std::ostream& out, const FailureCase& c) { return out << c.name; }

class SecondRowFails : public DialogRun, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(SecondRowFails, ShowsOneErrorAndKeepsTheDialog) {
    const FailureCase& c = GetParam();
    AddAllPlayers();
    const bool win9x = driver::RunsAs9x("");
    const std::string blocker = PluginFile(1, win9x);
    switch (c.how) {
        case Break::NoExecutable: ASSERT_TRUE(::DeleteFileA((PlayerDir(1) + "\\studio.exe").c_str())); break;
        case Break::PluginFileIsAFolder: ASSERT_TRUE(::CreateDirectoryA(blocker.c_str(), nullptr)); break;
    }
    const Window dialog = Start();
    ASSERT_TRUE(dialog);
    const DialogState before = StateOf(dialog);

    ASSERT_TRUE(dialog.ClickButton(IDOK));
    const Window box = TakeMessageBox(dialog);
    ASSERT_TRUE(box);
    EXPECT_EQ("Error", box.Caption());
    EXPECT_EQ(ForNaming(c.message, win9x), box.MessageText());
    EXPECT_EQ(BoxIcon::Error, box.MessageIcon());
    Shot("error");
    ASSERT_TRUE(box.ClickButton(IDOK));
    ASSERT_TRUE(box.WaitUntilGone());
    ExpectDialogAlone(dialog);
    EXPECT_EQ(before, StateOf(dialog));
    ExpectInstalled(0, win9x);
    EXPECT_FALSE(Exists(PluginFile(2, win9x))) << "rows after the failure are not attempted";

    // Mend the second player and mark the first copy: the second Install
    // (from the keyboard, once the focus is back) must write every row again.
    switch (c.how) {
        case Break::NoExecutable: ASSERT_TRUE(WriteFileBytes(PlayerDir(1) + "\\studio.exe", "player")); break;
        case Break::PluginFileIsAFolder: ASSERT_TRUE(::RemoveDirectoryA(blocker.c_str())); break;
    }
    ASSERT_TRUE(WriteFileBytes(PluginFile(0, win9x), "to be rewritten"));
    ASSERT_TRUE(dialog.PressKey(VK_RETURN)) << "the focus never came back to the dialog";
    ExpectSuccessAndEnd(dialog);
    for (int row = 0; row < 3; ++row) ExpectInstalled(row, win9x);
}

const FailureCase FailureCases[] = {
    {"no-executable", Break::NoExecutable,
     "Unable to find Winamp 3 in the directory C:\\e2e-dialog\\Winamp3.\n\n"
     "Please make sure the installation directory is correct and try again."},
    {"unwritable", Break::PluginFileIsAFolder,
     "Unable to write cnv_demo.wac to the directory C:\\e2e-dialog\\Winamp3\\Wacs.\n\n"
     "Please close the player if necessary, make sure the installation directory is correct, and try again."},
};
INSTANTIATE_TEST_SUITE_P(Dialog, SecondRowFails, ::testing::ValuesIn(FailureCases),
                         CaseName<FailureCase>);

// ---- Leaving without installing ---------------------------------------------

enum class Leave { CancelButton, EscapeKey, CloseBox };
struct LeaveCase {
    const char* name;
    Leave how;
};
std::ostream& operator<<(std::ostream& out, const LeaveCase& c) { return out << c.name; }

class LeaveWithout : public DialogRun, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(LeaveWithout, WritesNothingAndShowsNothing) {
    AddAllPlayers();
    for (int row = 0; row < 3; ++row) ASSERT_TRUE(WriteFileBytes(PluginFile(row, true), "an earlier copy"));
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> before, after;
    ListFiles(Root, "", before);

    const Window dialog = Start();
    ASSERT_TRUE(dialog);
    switch (GetParam().how) {
        case Leave::CancelButton: ASSERT_TRUE(dialog.ClickButton(IDCANCEL)); break;
        case Leave::EscapeKey: ASSERT_TRUE(dialog.PressKey(VK_ESCAPE)); break;
        case Leave::CloseBox: dialog.PressCloseBox(); break;
    }
    ExpectEndsQuietly(dialog);
    ListFiles(Root, "", after);
    EXPECT_TRUE(before == after) << "files below " << Root << " changed";
}

const LeaveCase LeaveCases[] = {
    {"cancel", Leave::CancelButton},
    {"escape", Leave::EscapeKey},
    {"close_box", Leave::CloseBox},
};
INSTANTIATE_TEST_SUITE_P(Dialog, LeaveWithout, ::testing::ValuesIn(LeaveCases),
                         CaseName<LeaveCase>);

// ---- Browse --------------------------------------------------------------------

// What the person does in the browser once it shows the field's folder.
enum class Pick { Folder, VirtualFolder, CancelAfterMoving };
struct BrowseCase {
    const char* name;
    int row;
    const char* typed;   // typed into the field first (nullptr: the discovered text)
    Pick pick;
    const char* target;  // the folder (below Root unless it has a drive) or the virtual folder's name
    const char* result;  // the field afterwards (nullptr: as before)
};
std::ostream& operator<<(std::ostream& out, const BrowseCase& c) { return out << c.name; }

std::string Below(const char* path) {
    const std::string p = path;
    return p.size() > 1 && p[1] == ':' ? p : Root + "\\" + p;
}

class Browse : public DialogRun, public ::testing::WithParamInterface<BrowseCase> {
protected:
    // Opens the row's browser and waits until it shows the field's folder
    // selected. Wine's browser now and then opens at its default selection
    // instead; such a browser is cancelled (the field keeps its text) and
    // the browser opened again.
    FolderBrowser Open(const Window& dialog, int row, const std::string& start) {
        std::string seen;
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (!dialog.ClickButton(Players[row].browse)) {
                ADD_FAILURE() << "the Browse button is not enabled";
                return FolderBrowser();
            }
            const FolderBrowser browser(m_process.WaitForOwnedWindow(dialog.Handle(), WindowKind::FolderBrowser));
            if (!browser) {
                ADD_FAILURE() << "no folder browser owned by the dialog";
                return browser;
            }
            if (driver::WaitUntil([&] { return browser.SelectionIs(start); }, Milliseconds(3000))) return browser;
            seen.clear();
            for (const std::string& name : browser.SelectedItemNames()) seen += "\\" + name;
            std::printf("note: the browser opened at %s, not at %s; opening it again\n", seen.c_str(), start.c_str());
            if (!browser.Cancel() || !browser.GetWindow().WaitUntilGone()) break;
            EXPECT_EQ(start, dialog.ControlText(Players[row].edit));
            if (!driver::WaitUntil([&] { return dialog.IsWindowEnabled(); })) break;
        }
        ADD_FAILURE() << "the browser never showed " << start << " selected; it showed " << seen;
        return FolderBrowser();
    }
};

TEST_P(Browse, StartsAtTheFieldAndReturnsTheChoice) {
    const BrowseCase& c = GetParam();
    AddAllPlayers();
    MakeDirs(Root + "\\Music\\Winamp");
    const Window dialog = Start();
    ASSERT_TRUE(dialog);
    const int edit = Players[c.row].edit;
    if (c.typed) {
        ASSERT_TRUE(dialog.SetControlText(edit, Below(c.typed)));
    }
    const std::string start = dialog.ControlText(edit);
    const DialogState before = StateOf(dialog);

    const FolderBrowser browser = Open(dialog, c.row, start);
    ASSERT_TRUE(browser);
    EXPECT_EQ(Players[c.row].browseTitle, browser.Title());
    Shot("browser");
    switch (c.pick) {
        case Pick::Folder:
            ASSERT_TRUE(browser.SelectFolder(Below(c.target))) << c.target;
            ASSERT_TRUE(browser.Confirm());
            break;
        case Pick::VirtualFolder:
            // The item's name is the shell's, in the language of the run.
            ASSERT_TRUE(browser.SelectTopItem(e2e::MyComputerDisplayName())) << c.target;
            ASSERT_TRUE(browser.Confirm());
            break;
        case Pick::CancelAfterMoving:
            ASSERT_TRUE(browser.SelectFolder(Below(c.target))) << c.target;
            ASSERT_TRUE(browser.Cancel());
            break;
    }
    ASSERT_TRUE(browser.GetWindow().WaitUntilGone());
    ExpectDialogAlone(dialog);

    DialogState expected = before;
    if (c.result) expected.rows[c.row].text = Below(c.result);
    EXPECT_EQ(expected, StateOf(dialog)) << "only the row's text may change";
    ASSERT_TRUE(dialog.ClickButton(IDCANCEL));
    ExpectEndsQuietly(dialog);
}

const BrowseCase BrowseCases[] = {
    // Each row's title; a confirmed folder comes back with one backslash.
    {"winamp2_folder", 0, nullptr, Pick::Folder, "Music\\Winamp", "Music\\Winamp\\"},
    {"winamp3_folder", 1, nullptr, Pick::Folder, "Music", "Music\\"},
    {"xmplay_folder", 2, nullptr, Pick::Folder, "Music\\Winamp", "Music\\Winamp\\"},
    // The start folder is the field's text as typed, without a backslash too.
    {"typed_start", 0, "Music\\Winamp", Pick::Folder, "Winamp3", "Winamp3\\"},
    // A drive root keeps its one backslash.
    {"drive_root", 1, nullptr, Pick::Folder, "C:\\", "C:\\"},
    // Cancel keeps a hand-edited text, however far the person moved.
    {"cancel_keeps_typed", 2, "Music", Pick::CancelAfterMoving, "Winamp", nullptr},
    // A virtual folder has no path: the field keeps its text, no message.
    {"my_computer", 0, nullptr, Pick::VirtualFolder, "My Computer", nullptr},
};
INSTANTIATE_TEST_SUITE_P(Dialog, Browse, ::testing::ValuesIn(BrowseCases),
                         CaseName<BrowseCase>);

// ---- The template and the icon in the compiled program -------------------------

// A resource of the built installer, loaded as data.
class ResourceOf {
public:
    explicit ResourceOf(const std::string& module)
        : m_module(::LoadLibraryExA(module.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE)) {}
    ~ResourceOf() {
        if (m_module) ::FreeLibrary(m_module);
    }
    ResourceOf(const ResourceOf&) = delete;
    ResourceOf& operator=(const ResourceOf&) = delete;

    ByteView Find(LPCSTR type, int id) const {
        if (!m_module) return ByteView();
        HRSRC found = ::FindResourceA(m_module, MAKEINTRESOURCEA(id), type);
        HGLOBAL loaded = found ? ::LoadResource(m_module, found) : nullptr;
        const void* data = loaded ? ::LockResource(loaded) : nullptr;
        return ByteView(static_cast<const std::uint8_t*>(data), data ? ::SizeofResource(m_module, found) : 0);
    }

private:
    HMODULE m_module;
};

// A UTF-16 text, an ordinal (0xFFFF, n) or nothing (0) in a template; the
// reader stops at the end of the bytes.
struct NameOrOrdinal {
    bool isOrdinal = false;
    std::uint16_t ordinal = 0;
    std::string text;  // ASCII only in our template; other characters read as '?'
};

bool ReadNameOrOrdinal(const ByteView& bytes, std::size_t& at, NameOrOrdinal& out) {
    std::uint16_t first = 0;
    if (!bytes.ReadU16(at, first)) return false;
    at += 2;
    if (first == 0xFFFF) {
        out.isOrdinal = true;
        if (!bytes.ReadU16(at, out.ordinal)) return false;
        at += 2;
        return true;
    }
    for (std::uint16_t ch = first; ch != 0; at += 2) {
        out.text += ch < 0x80 ? static_cast<char>(ch) : '?';
        if (!bytes.ReadU16(at, ch)) return false;
    }
    return true;
}

bool ReadText(const ByteView& bytes, std::size_t& at, std::string& out) {
    NameOrOrdinal name;
    if (!ReadNameOrOrdinal(bytes, at, name) || name.isOrdinal) return false;
    out = name.text;
    return true;
}

struct TemplateItem {
    std::uint32_t helpId, exStyle, style;
    std::int16_t x, y, cx, cy;
    std::uint32_t id;
    NameOrOrdinal windowClass, title;
    std::uint16_t extraCount;
};

struct DialogTemplate {
    std::uint16_t version, signature;
    std::uint32_t helpId, exStyle, style;
    std::uint16_t count;
    std::int16_t x, y, cx, cy;
    NameOrOrdinal menu, windowClass;
    std::string title;
    std::uint16_t pointSize = 0, weight = 0;
    std::uint8_t italic = 0, charset = 0;
    std::string typeface;
    std::vector<TemplateItem> items;
};

bool ReadI16(const ByteView& bytes, std::size_t at, std::int16_t& out) {
    std::uint16_t raw = 0;
    if (!bytes.ReadU16(at, raw)) return false;
    out = static_cast<std::int16_t>(raw);
    return true;
}

// DLGTEMPLATEEX and its DLGITEMTEMPLATEEX records, each item on a 4-byte
// boundary from the start of the resource.
bool ParseDialogTemplate(const ByteView& bytes, DialogTemplate& t) {
    std::size_t at = 26;
    if (!bytes.ReadU16(0, t.version) || !bytes.ReadU16(2, t.signature) || !bytes.ReadU32(4, t.helpId) ||
        !bytes.ReadU32(8, t.exStyle) || !bytes.ReadU32(12, t.style) || !bytes.ReadU16(16, t.count) ||
        !ReadI16(bytes, 18, t.x) || !ReadI16(bytes, 20, t.y) || !ReadI16(bytes, 22, t.cx) ||
        !ReadI16(bytes, 24, t.cy) || !ReadNameOrOrdinal(bytes, at, t.menu) ||
        !ReadNameOrOrdinal(bytes, at, t.windowClass) || !ReadText(bytes, at, t.title))
        return false;
    if (t.style & (DS_SETFONT | DS_SHELLFONT)) {
        if (!bytes.ReadU16(at, t.pointSize) || !bytes.ReadU16(at + 2, t.weight) || !bytes.ReadU8(at + 4, t.italic) ||
            !bytes.ReadU8(at + 5, t.charset))
            return false;
        at += 6;
        if (!ReadText(bytes, at, t.typeface)) return false;
    }
    for (std::uint16_t i = 0; i < t.count; ++i) {
        TemplateItem item{};
        if (!AlignUp4(at, at) || !bytes.ReadU32(at, item.helpId) || !bytes.ReadU32(at + 4, item.exStyle) ||
            !bytes.ReadU32(at + 8, item.style) || !ReadI16(bytes, at + 12, item.x) ||
            !ReadI16(bytes, at + 14, item.y) || !ReadI16(bytes, at + 16, item.cx) ||
            !ReadI16(bytes, at + 18, item.cy) || !bytes.ReadU32(at + 20, item.id))
            return false;
        at += 24;
        if (!ReadNameOrOrdinal(bytes, at, item.windowClass) || !ReadNameOrOrdinal(bytes, at, item.title) ||
            !bytes.ReadU16(at, item.extraCount) || !bytes.Contains(at + 2, item.extraCount))
            return false;
        at += 2 + item.extraCount;
        t.items.push_back(item);
    }
    return true;
}

struct ExpectedControl {
    int id;
    std::uint16_t classOrdinal;
    const char* text;
    int x, y, cx, cy;
    std::uint32_t style;
};
const std::uint16_t ButtonClass = 0x0080, EditClass = 0x0081, StaticClass = 0x0082;

// Template order, which is also the tab order: Install first.
const ExpectedControl Controls[] = {
    {IDOK, ButtonClass, "Install", 213, 165, 60, 14, 0x50010001},
    {IDC_INTRO, StaticClass, "", 7, 7, 266, 40, 0x50020000},
    {IDC_CHECK_WINAMP2, ButtonClass, "Install for Winamp 2 or 5:", 7, 53, 97, 10, 0x50010003},
    {IDC_EDIT_WINAMP2, EditClass, "", 19, 65, 200, 14, 0x50810080},
    {IDC_BROWSE_WINAMP2, ButtonClass, "Browse...", 223, 65, 50, 14, 0x50010000},
    {IDC_CHECK_WINAMP3, ButtonClass, "Install for Winamp 3:", 7, 85, 83, 10, 0x50010003},
    {IDC_EDIT_WINAMP3, EditClass, "", 19, 97, 200, 14, 0x50810080},
    {IDC_BROWSE_WINAMP3, ButtonClass, "Browse...", 223, 97, 50, 14, 0x50010000},
    {IDC_CHECK_XMPLAY, ButtonClass, "Install for XMPlay 3.3 or higher:", 7, 117, 117, 10, 0x50010003},
    {IDC_EDIT_XMPLAY, EditClass, "", 19, 129, 200, 14, 0x50810080},
    {IDC_BROWSE_XMPLAY, ButtonClass, "Browse...", 223, 129, 50, 14, 0x50010000},
    {IDCANCEL, ButtonClass, "Cancel", 7, 165, 60, 14, 0x50010000},
};

using Resources = DialogRun;

TEST_F(Resources, DialogTemplateIsAsDesigned) {
    const ResourceOf program(BuildDir + "/installer.exe");
    const ByteView bytes = program.Find(RT_DIALOG, IDD_INSTALLER_DIALOG);
    ASSERT_FALSE(bytes.IsEmpty());
    DialogTemplate t;
    ASSERT_TRUE(ParseDialogTemplate(bytes, t));
    EXPECT_EQ(1, t.version);
    EXPECT_EQ(0xFFFF, t.signature) << "an extended template";
    EXPECT_EQ(0u, t.helpId);
    EXPECT_EQ(0x00040000u, t.exStyle);
    EXPECT_EQ(0x90CA00C8u, t.style);
    EXPECT_EQ(0, t.x);
    EXPECT_EQ(0, t.y);
    EXPECT_EQ(280, t.cx);
    EXPECT_EQ(186, t.cy);
    EXPECT_TRUE(!t.menu.isOrdinal && t.menu.text.empty()) << "no menu";
    EXPECT_TRUE(!t.windowClass.isOrdinal && t.windowClass.text.empty()) << "the system's dialog class";
    EXPECT_EQ("", t.title);
    EXPECT_EQ(8, t.pointSize);
    EXPECT_EQ(0, t.weight);
    EXPECT_EQ(0, t.italic);
    EXPECT_EQ(1, t.charset);
    EXPECT_EQ("MS Shell Dlg", t.typeface);
    ASSERT_EQ(12u, t.items.size());
    for (std::size_t i = 0; i < t.items.size(); ++i) {
        const TemplateItem& item = t.items[i];
        const ExpectedControl& want = Controls[i];
        SCOPED_TRACE("control " + std::to_string(i + 1) + " (id " + std::to_string(want.id) + ")");
        EXPECT_EQ(static_cast<std::uint32_t>(want.id), item.id);
        EXPECT_TRUE(item.windowClass.isOrdinal);
        EXPECT_EQ(want.classOrdinal, item.windowClass.ordinal);
        EXPECT_FALSE(item.title.isOrdinal);
        EXPECT_EQ(want.text, item.title.text);
        EXPECT_EQ(want.style, item.style);
        EXPECT_EQ(0u, item.exStyle);
        EXPECT_EQ(0u, item.helpId);
        EXPECT_EQ(want.x, item.x);
        EXPECT_EQ(want.y, item.y);
        EXPECT_EQ(want.cx, item.cx);
        EXPECT_EQ(want.cy, item.cy);
        EXPECT_EQ(0, item.extraCount);
    }
}

TEST_F(Resources, IconIsOne96PixelImageWith256Colours) {
    const ResourceOf program(BuildDir + "/installer.exe");
    const ByteView group = program.Find(RT_GROUP_ICON, IDR_MAINFRAME);
    std::uint16_t reserved = 0, type = 0, count = 0;
    ASSERT_TRUE(group.ReadU16(0, reserved) && group.ReadU16(2, type) && group.ReadU16(4, count));
    EXPECT_EQ(1, type);
    ASSERT_EQ(1, count);
    // GRPICONDIRENTRY: width, height, colour count (0 for 256), reserved,
    // planes, bits per pixel, size, image id.
    std::uint8_t width = 0, height = 0, colours = 0;
    std::uint16_t planes = 0, bits = 0, imageId = 0;
    ASSERT_TRUE(group.ReadU8(6, width) && group.ReadU8(7, height) && group.ReadU8(8, colours) &&
                group.ReadU16(10, planes) && group.ReadU16(12, bits) && group.ReadU16(18, imageId));
    EXPECT_EQ(96, width);
    EXPECT_EQ(96, height);
    EXPECT_EQ(0, colours) << "256 colours";
    EXPECT_EQ(8, bits);

    const ByteView image = program.Find(RT_ICON, imageId);
    std::uint32_t headerSize = 0, imageWidth = 0, imageHeight = 0, used = 0;
    std::uint16_t imageBits = 0;
    ASSERT_TRUE(image.ReadU32(0, headerSize) && image.ReadU32(4, imageWidth) && image.ReadU32(8, imageHeight) &&
                image.ReadU16(14, imageBits) && image.ReadU32(32, used));
    EXPECT_EQ(40u, headerSize);
    EXPECT_EQ(96u, imageWidth);
    EXPECT_EQ(192u, imageHeight) << "picture and mask";
    EXPECT_EQ(8, imageBits);
    EXPECT_TRUE(used == 0 || used == 256) << used << " palette entries";
}

// The live window against its template: every control where the template
// puts it (converted by a dialog made here from the same template, since
// MapDialogRect works only on a dialog of one's own process), and the tab
// order.
INT_PTR CALLBACK Inert(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

TEST_F(Resources, LiveDialogMatchesItsTemplate) {
    AddAllPlayers();  // every row ticked: no control is skipped as disabled
    const ResourceOf program(BuildDir + "/installer.exe");
    const ByteView bytes = program.Find(RT_DIALOG, IDD_INSTALLER_DIALOG);
    ASSERT_FALSE(bytes.IsEmpty());
    std::vector<DWORD> copy((bytes.Size() + 3) / 4);
    bytes.CopyTo(reinterpret_cast<std::uint8_t*>(copy.data()));
    copy[3] &= ~static_cast<DWORD>(WS_VISIBLE);  // the style field; ours stays hidden
    HWND mine = ::CreateDialogIndirectParamA(::GetModuleHandleA(nullptr),
                                             reinterpret_cast<LPCDLGTEMPLATEA>(copy.data()), nullptr, Inert, 0);
    ASSERT_NE(nullptr, mine);

    const Window dialog = Start();
    ASSERT_TRUE(dialog);
    for (const ExpectedControl& want : Controls) {
        SCOPED_TRACE("control " + std::to_string(want.id));
        // Position and size each converted on their own, as the dialog manager does.
        RECT units = {want.x, want.y, want.cx, want.cy};
        ASSERT_TRUE(::MapDialogRect(mine, &units));
        HWND control = dialog.Control(want.id);
        ASSERT_NE(nullptr, control);
        RECT live;
        ASSERT_TRUE(::GetWindowRect(control, &live));
        ::MapWindowPoints(HWND_DESKTOP, dialog.Handle(), reinterpret_cast<POINT*>(&live), 2);
        EXPECT_EQ(units.left, live.left);
        EXPECT_EQ(units.top, live.top);
        EXPECT_EQ(units.right, live.right - live.left);
        EXPECT_EQ(units.bottom, live.bottom - live.top);
    }
    ::DestroyWindow(mine);

    // Tab order: every control with WS_TABSTOP, in template order, round.
    std::vector<int> tabbed;
    for (const ExpectedControl& c : Controls)
        if (c.style & WS_TABSTOP) tabbed.push_back(c.id);
    HWND at = dialog.Control(tabbed.front());
    for (std::size_t i = 1; i <= tabbed.size(); ++i) {
        at = ::GetNextDlgTabItem(dialog.Handle(), at, FALSE);
        EXPECT_EQ(dialog.Control(tabbed[i % tabbed.size()]), at) << "tab stop " << i;
    }
    ASSERT_TRUE(dialog.ClickButton(IDCANCEL));
    ExpectEndsQuietly(dialog);
}

// The drag icon of the minimized window is the dialog's own icon, and the
// minimized dialog paints and keeps working.
TEST_F(Resources, MinimizedDialogShowsItsIcon) {
    const Window dialog = Start();
    ASSERT_TRUE(dialog);
    // Wine does not send WM_GETICON or WM_QUERYDRAGICON to another process:
    // a hook asks from the dialog's own thread (see probe/IconProbe.c).
    HANDLE mapping = ::CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 16, "IconProbeAnswer");
    ASSERT_NE(nullptr, mapping);
    volatile DWORD* answer = static_cast<DWORD*>(::MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 16));
    ASSERT_NE(nullptr, answer);
    HMODULE probe = ::LoadLibraryA((BuildDir + "/icon-probe.dll").c_str());
    ASSERT_NE(nullptr, probe);
    HHOOK hook = ::SetWindowsHookExA(WH_GETMESSAGE, reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(
                                                        ::GetProcAddress(probe, "IconProbeHook@12"))),
                                     probe, ::GetWindowThreadProcessId(dialog.Handle(), nullptr));
    ASSERT_NE(nullptr, hook);
    ::PostMessageA(dialog.Handle(), ::RegisterWindowMessageA("IconProbe"), 0, 0);
    const bool answered = driver::WaitUntil([&] { return answer[3] == 1; });
    const DWORD big = answer[0], small = answer[1], drag = answer[2];
    ::UnhookWindowsHookEx(hook);
    ::UnmapViewOfFile(const_cast<DWORD*>(answer));
    ::CloseHandle(mapping);
    ASSERT_TRUE(answered) << "the hook never ran in the installer";
    EXPECT_NE(0u, big);
    EXPECT_EQ(big, small) << "one icon for both sizes";
    EXPECT_EQ(big, drag);

    // Minimized the way the caption's button does it, through the dialog's
    // own thread: a ShowWindow from this process is only queued over there.
    // Now and then wine lets the first request go unanswered, so it is
    // repeated until the window is iconic (asking again does no harm).
    DWORD_PTR ignored = 0;
    ASSERT_TRUE(driver::WaitUntil([&] {
        if (::IsIconic(dialog.Handle())) return true;
        ::SendMessageTimeoutA(dialog.Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0, SMTO_ABORTIFHUNG, 500, &ignored);
        return ::IsIconic(dialog.Handle()) != FALSE;
    })) << "the dialog never became iconic";
    EXPECT_TRUE(dialog.Repaint()) << "the minimized dialog stopped answering while it painted";
    EXPECT_TRUE(m_process.IsRunning());
    ::SendMessageTimeoutA(dialog.Handle(), WM_SYSCOMMAND, SC_RESTORE, 0, SMTO_ABORTIFHUNG, 5000, &ignored);
    ASSERT_TRUE(driver::WaitUntil([&] { return !::IsIconic(dialog.Handle()); }));
    ASSERT_TRUE(dialog.ClickButton(IDCANCEL));
    ExpectEndsQuietly(dialog);
}

}  // namespace
