// Replacing the plug-in when the system refuses: a copy another process holds
// open, a folder or a read-only file under the plug-in's name, a volume that
// fills up during the write, a read-only volume. Whatever fails, the old
// copies stay as they were; after a success only the new one is there.
//
// The two volumes are mounted on the Linux side by tests/harness/with-volumes.sh
// and mapped as wine drives; it names them in TEST_FULL_DRIVE and
// TEST_READONLY_DRIVE, or says in TEST_VOLUMES_UNAVAILABLE why it could not.
#include "InstallFixture.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <sstream>

namespace {

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string WhyNoVolume() {
    const std::string reason = Environment("TEST_VOLUMES_UNAVAILABLE");
    return "needs root to mount a small tmpfs as a wine drive (run through with-volumes.sh as root)" +
           (reason.empty() ? std::string() : ": " + reason);
}

std::vector<std::string> Split(const std::string& list) {
    std::vector<std::string> items;
    std::istringstream in(list);
    for (std::string item; std::getline(in, item, ';');)
        if (!item.empty()) items.push_back(item);
    return items;
}

// Every entry of the folder with its bytes (ListTree), a read-only file's
// name marked with a leading "!"; sorted by the names so marked.
TreeEntries FolderState(const std::string& folder) {
    TreeEntries entries = ListTree(folder);
    for (auto& entry : entries)
        if (::GetFileAttributesA((folder + "\\" + entry.first).c_str()) & FILE_ATTRIBUTE_READONLY)
            entry.first = "!" + entry.first;
    std::sort(entries.begin(), entries.end());
    return entries;
}

// Names and sizes: the payloads are too long to print.
std::string Describe(const TreeEntries& entries) {
    std::string text;
    for (const auto& entry : entries) text += " " + entry.first + " (" + std::to_string(entry.second.size()) + " B)";
    return text.empty() ? " (empty)" : text;
}

std::uint64_t FreeBytes(const std::string& drive) {
    ULARGE_INTEGER available{};
    if (!::GetDiskFreeSpaceExA((drive + "\\").c_str(), &available, nullptr, nullptr)) return 0;
    return available.QuadPart;
}

struct ReplaceCase {
    const char* name;
    bool fullVolume;  // on the 256 KiB volume, with a payload larger than its free space
    bool win9x;
    // The Winamp plug-in folder's entries beforehand: "name" a file, "name\\"
    // a folder, "!name" a read-only file, "*name" a file another process
    // holds open (no sharing) during the install.
    const char* before;
    bool installs;
    // After an install: the entries left as they were beside the new file.
    const char* kept;
};

void PrintTo(const ReplaceCase& c, std::ostream* out) { *out << c.name; }

class InstallReplacing : public InstallFixture, public ::testing::WithParamInterface<ReplaceCase> {
protected:
    // Fills the folder as the case says; gives the held entry's name, if any.
    static std::string MakeEntries(const std::string& folder, const std::string& entries) {
        std::string held;
        for (std::string name : Split(entries)) {
            const char mark = name[0];
            if (mark == '!' || mark == '*') name.erase(0, 1);
            const std::string path = folder + "\\" + name;
            if (name.back() == '\\') {
                EXPECT_TRUE(MakeDirectory(path.substr(0, path.size() - 1))) << path;
                continue;
            }
            EXPECT_TRUE(MakeFile(path, "old " + name)) << path;
            if (mark == '!') {
                EXPECT_TRUE(::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY)) << path;
            } else if (mark == '*') {
                held = name;
            }
        }
        return held;
    }

    // The entries of `before` named in `kept`, and the payload under `name`.
    TreeEntries Installed(const TreeEntries& before, const std::string& kept, const std::string& name) const {
        const std::vector<std::string> keep = Split(kept);
        TreeEntries entries;
        for (const auto& entry : before)
            if (std::find(keep.begin(), keep.end(), entry.first) != keep.end()) entries.push_back(entry);
        entries.emplace_back(name, std::vector<std::uint8_t>(m_payload.begin(), m_payload.end()));
        std::sort(entries.begin(), entries.end());
        return entries;
    }
};

TEST_P(InstallReplacing, OldCopiesGoOnlyForACompleteNewOne) {
    const ReplaceCase& c = GetParam();
    const std::string base = c.fullVolume ? Environment("TEST_FULL_DRIVE") : m_root.Path();
    if (base.empty()) GTEST_SKIP() << WhyNoVolume();
    const std::string player = base + "\\Winamp";
    const std::string plugins = player + "\\Plugins";
    RemoveTree(player);  // the volume outlives the cases
    ASSERT_TRUE(MakeDirectory(plugins));
    ASSERT_TRUE(MakeFile(player + "\\winamp.exe", "player"));
    const std::string held = MakeEntries(plugins, c.before);
    const TreeEntries before = FolderState(plugins);
    std::uint64_t freeBefore = 0;
    if (c.fullVolume) {
        freeBefore = FreeBytes(base);
        ASSERT_LT(freeBefore, 8u << 20) << base << " is not the small volume";
        SetPayload(PatternBytes(static_cast<std::size_t>(freeBefore) + (256u << 10)));
    }
    m_dlg.m_bWin9x = c.win9x;

    {
        std::unique_ptr<FileHolder> holder;
        if (!held.empty()) {
            holder.reset(new FileHolder(plugins + "\\" + held));
            ASSERT_EQ(holder->Failure(), "");
        }
        EXPECT_EQ(InstallRow(PlayerWinamp2, player), c.installs);
    }

    const std::string target = c.win9x ? "in_demo9x.dll" : "in_demo.dll";
    if (c.installs) {
        ExpectNoBox();
    } else {
        ExpectOneError(WriteFailedText(target, plugins));
    }
    const TreeEntries expected = c.installs ? Installed(before, c.kept, target) : before;
    const TreeEntries after = FolderState(plugins);
    EXPECT_TRUE(after == expected) << "after:" << Describe(after) << "\nexpected:" << Describe(expected);
    EXPECT_EQ(ListFolder(player), (std::vector<std::string>{"Plugins", "winamp.exe"}));
    if (c.fullVolume) {
        EXPECT_EQ(FreeBytes(base), freeBefore) << "the incomplete file's space was not given back";
        RemoveTree(player);
    }
}

const ReplaceCase Cases[] = {
    {"NTOverBothOldNames", false, false, "in_demo.dll;in_demo9x.dll;in_other.dll", true, "in_other.dll"},
    {"Win9xOverBothOldNames", false, true, "in_demo.dll;in_demo9x.dll;in_other.dll", true, "in_other.dll"},
    // Left by an install that was cut off: written over and used.
    {"LeftoverTemporaryFile", false, false, "in_demo.dll;in_demo.dll.tmp", true, ""},
    // A player that has the plug-in loaded.
    {"HeldOpen", false, false, "*in_demo.dll;in_demo9x.dll", false, nullptr},
    {"HeldOpenOn9x", false, true, "in_demo.dll;*in_demo9x.dll", false, nullptr},
    // Only the other build's copy is held: it stays, the install goes on.
    {"OtherNameHeldOpenOn9x", false, true, "*in_demo.dll", true, "in_demo.dll"},
    {"FolderUnderTheName", false, false, "in_demo.dll\\;in_demo9x.dll", false, nullptr},
    {"FolderUnderTheNameOn9x", false, true, "in_demo.dll;in_demo9x.dll\\", false, nullptr},
    // A read-only plug-in file is never replaced (Windows refuses to rename
    // over one; wine would, were the installer not to check).
    {"ReadOnly", false, false, "!in_demo.dll;in_demo9x.dll", false, nullptr},
    // DeleteFileA refuses a read-only file, so the move finds it still there.
    {"ReadOnlyOn9x", false, true, "in_demo.dll;!in_demo9x.dll", false, nullptr},
    {"OtherNameReadOnly", false, false, "in_demo.dll;!in_demo9x.dll", true, "!in_demo9x.dll"},
};
INSTANTIATE_TEST_SUITE_P(Table, InstallReplacing, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<ReplaceCase>& info) { return std::string(info.param.name); });

// The write of the temporary file comes up short, whatever was there before.
const ReplaceCase FullVolumeCases[] = {
    {"NoOldCopy", true, false, "", false, nullptr},
    {"OldNTCopy", true, false, "in_demo.dll", false, nullptr},
    {"Old9xCopy", true, false, "in_demo9x.dll", false, nullptr},
    {"BothOldCopies", true, false, "in_demo.dll;in_demo9x.dll", false, nullptr},
};
INSTANTIATE_TEST_SUITE_P(FullVolume, InstallReplacing, ::testing::ValuesIn(FullVolumeCases),
                         [](const ::testing::TestParamInfo<ReplaceCase>& info) { return std::string(info.param.name); });

using InstallOnVolume = InstallFixture;

TEST_F(InstallOnVolume, ReadOnlyVolumeKeepsTheOldFiles) {
    const std::string drive = Environment("TEST_READONLY_DRIVE");
    if (drive.empty()) GTEST_SKIP() << WhyNoVolume();
    // with-volumes.sh put a Winamp with both old copies there (readonly-volume/).
    const std::string player = drive + "\\Winamp";
    const std::string plugins = player + "\\Plugins";
    const std::vector<std::string> before = ListFolder(plugins);
    ASSERT_EQ(before, (std::vector<std::string>{"in_demo.dll", "in_demo9x.dll"}));
    const std::string oldNT = FileBytes(plugins + "\\in_demo.dll");
    const std::string old9x = FileBytes(plugins + "\\in_demo9x.dll");

    EXPECT_FALSE(InstallRow(PlayerWinamp2, player + "\\"));
    ExpectOneError(WriteFailedText("in_demo.dll", plugins));
    EXPECT_EQ(ListFolder(plugins), before);
    EXPECT_EQ(FileBytes(plugins + "\\in_demo.dll"), oldNT);
    EXPECT_EQ(FileBytes(plugins + "\\in_demo9x.dll"), old9x);
}

}  // namespace
