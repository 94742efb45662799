// Installing into real player folders on the wine drive, with the message
// boxes read off the screen.
#include "InstallFixture.h"

#include <algorithm>

namespace {

struct FoundCase {
    const char* name;
    int row;
    const char* player;     // folder made as a complete player
    const char* typed;      // the directory text; "@" is the temp folder
    const char* pluginDir;  // where the file must land, relative
};

void PrintTo(const FoundCase& c, std::ostream* out) { *out << c.name; }

class InstallFinds : public InstallFixture, public ::testing::WithParamInterface<FoundCase> {};

TEST_P(InstallFinds, WritesThePayloadIntoThePluginFolder) {
    const FoundCase& c = GetParam();
    MakePlayer(c.row, c.player);
    ASSERT_TRUE(InstallRow(c.row, At(c.typed)));
    ExpectNoBox();
    const std::string name = Str(PluginFileNameNT(PlayerTable[c.row], "demo"));
    ExpectPayloadIn(m_root / c.pluginDir + "\\" + name);
}

INSTANTIATE_TEST_SUITE_P(
    Table, InstallFinds,
    ::testing::Values(FoundCase{"PlayerFolder", PlayerWinamp2, "Winamp", "@\\Winamp", "Winamp\\Plugins"},
                      FoundCase{"TrailingSeparators", PlayerWinamp2, "Winamp", "@\\Winamp\\/\\", "Winamp\\Plugins"},
                      // The user pointed at the plug-in folder: one step up.
                      FoundCase{"PluginFolder", PlayerWinamp2, "Winamp", "@\\Winamp\\Plugins\\", "Winamp\\Plugins"},
                      FoundCase{"PluginFolderInCapitals", PlayerWinamp2, "Winamp", "@\\Winamp\\PLUGINS\\",
                                "Winamp\\Plugins"},
                      FoundCase{"SeparatorsBeforePluginFolder", PlayerWinamp2, "Winamp", "@\\Winamp\\/plugins",
                                "Winamp\\Plugins"},
                      // Only the letters count, not a separator in front of them.
                      FoundCase{"EndsInTheLetters", PlayerWinamp2, "My", "@\\MyPlugins", "My\\Plugins"},
                      FoundCase{"Winamp3", PlayerWinamp3, "Winamp3", "@\\Winamp3", "Winamp3\\Wacs"},
                      FoundCase{"Winamp3WacsFolder", PlayerWinamp3, "Winamp3", "@\\Winamp3\\wACS", "Winamp3\\Wacs"},
                      FoundCase{"XMPlayFolderItself", PlayerXMPlay, "XMPlay", "@\\XMPlay\\", "XMPlay"}),
    [](const ::testing::TestParamInfo<FoundCase>& info) { return std::string(info.param.name); });

struct NotFoundCase {
    const char* name;
    int row;
    const char* entries;  // what the temp folder holds (see Make)
    const char* typed;
    const char* shown;    // the directory the message names
};

void PrintTo(const NotFoundCase& c, std::ostream* out) { *out << c.name; }

class InstallDoesNotFind : public InstallFixture, public ::testing::WithParamInterface<NotFoundCase> {};

TEST_P(InstallDoesNotFind, NamesThePlayerAndTheDirectory) {
    const NotFoundCase& c = GetParam();
    Make(c.entries);
    const std::vector<std::string> before = ListFolder(m_root.Path());
    EXPECT_FALSE(InstallRow(c.row, At(c.typed)));
    ExpectOneError(NotFoundText(PlayerTable[c.row].label, At(c.shown)));
    EXPECT_EQ(ListFolder(m_root.Path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Table, InstallDoesNotFind,
    ::testing::Values(
        // One retry only: a second one would have found the player.
        NotFoundCase{"RetriesOnce", PlayerWinamp2, "Winamp\\winamp.exe;Winamp\\Plugins\\Plugins\\",
                     "@\\Winamp\\Plugins\\Plugins", "@\\Winamp\\Plugins"},
        NotFoundCase{"RetryShortensTheText", PlayerWinamp2, "", "@\\Some\\Plugins\\", "@\\Some"},
        NotFoundCase{"PluginFolderMissing", PlayerWinamp2, "Winamp\\winamp.exe", "@\\Winamp\\", "@\\Winamp"},
        NotFoundCase{"WacsMissing", PlayerWinamp3, "Winamp3\\studio.exe;Winamp3\\Plugins\\", "@\\Winamp3",
                     "@\\Winamp3"},
        NotFoundCase{"OtherPlayersExecutable", PlayerWinamp3, "Winamp3\\winamp.exe;Winamp3\\Wacs\\", "@\\Winamp3",
                     "@\\Winamp3"},
        NotFoundCase{"XMPlayNeverRetries", PlayerXMPlay, "XMPlay\\xmplay.exe;XMPlay\\Plugins\\",
                     "@\\XMPlay\\Plugins", "@\\XMPlay\\Plugins"},
        // Blanks and quotes the user typed go into the queries.
        NotFoundCase{"TrailingQuote", PlayerWinamp2, "Winamp\\winamp.exe;Winamp\\Plugins\\", "@\\Winamp\"",
                     "@\\Winamp\""},
        // Empty: the executable is looked for at the root of the current drive.
        NotFoundCase{"Empty", PlayerWinamp2, "", "", ""},
        NotFoundCase{"OnlySeparators", PlayerXMPlay, "", "\\/\\", ""},
        NotFoundCase{"DriveRoot", PlayerWinamp2, "", "C:\\", "C:"},
        NotFoundCase{"DriveRootWinamp3", PlayerWinamp3, "", "C:/\\", "C:"},
        // Odd texts a person may type: each is only looked up, never trusted.
        NotFoundCase{"LeadingBlanks", PlayerWinamp2, "Winamp\\winamp.exe;Winamp\\Plugins\\", "  @\\Winamp",
                     "  @\\Winamp"},
        NotFoundCase{"WildcardInTheFolder", PlayerWinamp2, "Winamp\\winamp.exe;Winamp\\Plugins\\", "@\\Win*",
                     "@\\Win*"},
        NotFoundCase{"DeviceName", PlayerXMPlay, "", "CON", "CON"},
        NotFoundCase{"UncPathToNoServer", PlayerXMPlay, "", "\\\\noserver\\share\\XMPlay\\",
                     "\\\\noserver\\share\\XMPlay"}),
    [](const ::testing::TestParamInfo<NotFoundCase>& info) { return std::string(info.param.name); });

TEST_F(InstallDoesNotFind, TextLongerThanAPathIsNamedInFull) {
    Make("Winamp\\winamp.exe;Winamp\\Plugins\\");
    const std::string typed = At("@\\Winamp\\") + std::string(400, 'x');
    EXPECT_FALSE(InstallRow(PlayerWinamp2, typed));
    ExpectOneError(NotFoundText("Winamp", typed));
}

using InstallWriteFails = InstallFixture;

TEST_F(InstallWriteFails, FileWhereThePluginFolderShouldBe) {
    Make("Winamp\\winamp.exe;Winamp\\Plugins");
    EXPECT_FALSE(InstallRow(PlayerWinamp2, At("@\\Winamp")));
    ExpectOneError(WriteFailedText("in_demo.dll", At("@\\Winamp\\Plugins")));
    EXPECT_EQ(FileBytes(m_root / "Winamp\\Plugins"), "Winamp\\Plugins");
}

struct NamingCase {
    int row;
    bool win9x;
    const char* written;
};

void PrintTo(const NamingCase& c, std::ostream* out) { *out << c.written; }

class InstallNaming : public InstallFixture, public ::testing::WithParamInterface<NamingCase> {};

// Both earlier copies go; the build for the platform is written under its name.
TEST_P(InstallNaming, RemovesBothOldNamesAndWritesThePlatformsName) {
    const NamingCase& c = GetParam();
    const PlayerTarget& player = PlayerTable[c.row];
    const std::string nt = Str(PluginFileNameNT(player, "demo"));
    const std::string old9x = Str(PluginFileName9x(player, "demo"));
    MakePlayer(c.row, "Player");
    const std::string folder = *player.pluginSubdir ? m_root / "Player\\" + player.pluginSubdir : m_root / "Player";
    ASSERT_TRUE(MakeFile(folder + "\\" + nt, "old NT build"));
    ASSERT_TRUE(MakeFile(folder + "\\" + old9x, "old 9x build"));
    ASSERT_TRUE(MakeFile(folder + "\\" + "in_other.dll", "someone else's"));
    m_dlg.m_bWin9x = c.win9x;

    ASSERT_TRUE(InstallRow(c.row, m_root / "Player"));
    ExpectNoBox();
    std::vector<std::string> expected{c.written, "in_other.dll"};
    if (!*player.pluginSubdir) expected.push_back(player.executable);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ListFolder(folder), expected);
    ExpectPayloadIn(folder + "\\" + c.written);
    EXPECT_EQ(FileBytes(folder + "\\in_other.dll"), "someone else's");
}

INSTANTIATE_TEST_SUITE_P(Table, InstallNaming,
                         ::testing::Values(NamingCase{PlayerWinamp2, false, "in_demo.dll"},
                                           NamingCase{PlayerWinamp2, true, "in_demo9x.dll"},
                                           NamingCase{PlayerWinamp3, false, "cnv_demo.wac"},
                                           NamingCase{PlayerWinamp3, true, "cnv_demo9x.wac"},
                                           NamingCase{PlayerXMPlay, false, "xmp-demo.dll"},
                                           NamingCase{PlayerXMPlay, true, "xmp-demo9x.dll"}));

class InstallTicked : public InstallFixture {
protected:
    // Three complete players, each already holding both old copies.
    void SetUp() override {
        InstallFixture::SetUp();
        for (int row = 0; row < PlayerCount; ++row) {
            MakePlayer(row, Relative(row));
            ASSERT_TRUE(MakeFile(Target(row, false), "old NT"));
            ASSERT_TRUE(MakeFile(Target(row, true), "old 9x"));
        }
    }
    static std::string Relative(int row) { return PlayerTable[row].defaultFolder; }
    std::string Folder(int row) const {
        const PlayerTarget& player = PlayerTable[row];
        return *player.pluginSubdir ? m_root / Relative(row) + "\\" + player.pluginSubdir : m_root / Relative(row);
    }
    std::string Target(int row, bool win9x) const {
        const PlayerTarget& player = PlayerTable[row];
        return Folder(row) + "\\" + Str(win9x ? PluginFileName9x(player, "demo") : PluginFileNameNT(player, "demo"));
    }
    void ExpectInstalled(int row) const {
        ExpectPayloadIn(Target(row, false));
        EXPECT_FALSE(IsFile(Target(row, true)));
    }
    void ExpectUntouched(int row) const {
        EXPECT_EQ(FileBytes(Target(row, false)), "old NT");
        EXPECT_EQ(FileBytes(Target(row, true)), "old 9x");
    }
};

// What a run over the three rows leaves in each player's folder.
enum class Left { Installed, Untouched };

struct TickedCase {
    const char* name;
    bool ticked[PlayerCount];
    const char* typed[PlayerCount];  // relative to the temp folder
    const char* failedLabel;         // the player the one error box names; nullptr: the run succeeds
    const char* failedFolder;        // the directory it names, relative
    Left left[PlayerCount];
};

void PrintTo(const TickedCase& c, std::ostream* out) { *out << c.name; }

class InstallTickedRows : public InstallTicked, public ::testing::WithParamInterface<TickedCase> {};

// The ticked rows in order, up to the first failure, which stops the run.
TEST_P(InstallTickedRows, InstallsTheTickedRowsUpToTheFirstFailure) {
    const TickedCase& c = GetParam();
    PlayerSelection rows[PlayerCount];
    for (int row = 0; row < PlayerCount; ++row) rows[row] = {c.ticked[row], (m_root / c.typed[row]).c_str()};
    EXPECT_EQ(InstallRows(rows), c.failedLabel == nullptr);
    if (c.failedLabel)
        ExpectOneError(NotFoundText(c.failedLabel, m_root / c.failedFolder));
    else
        ExpectNoBox();
    for (int row = 0; row < PlayerCount; ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        if (c.left[row] == Left::Installed)
            ExpectInstalled(row);
        else
            ExpectUntouched(row);
    }
}

const Left I = Left::Installed, U = Left::Untouched;  // short, so that a case reads as one row
INSTANTIATE_TEST_SUITE_P(
    Table, InstallTickedRows,
    ::testing::Values(
        TickedCase{"AllTicked", {true, true, true}, {"Winamp", "Winamp3\\Wacs\\", "XMPlay"}, nullptr, nullptr,
                   {I, I, I}},
        TickedCase{"NoneTicked", {false, false, false}, {"Winamp", "Winamp3", "XMPlay"}, nullptr, nullptr, {U, U, U}},
        TickedCase{"OnlyTheTicked", {false, true, false}, {"Nowhere", "Winamp3", "XMPlay"}, nullptr, nullptr,
                   {U, I, U}},
        TickedCase{"FirstFailureStopsTheRun", {true, true, true}, {"Nowhere", "Winamp3", "XMPlay"}, "Winamp",
                   "Nowhere", {U, U, U}},
        TickedCase{"EarlierRowsKeepTheirNewFile", {true, true, true}, {"Winamp", "Winamp", "XMPlay"}, "Winamp 3",
                   "Winamp", {I, U, U}}),
    [](const ::testing::TestParamInfo<TickedCase>& info) { return std::string(info.param.name); });

TEST_F(InstallTicked, EmptyPayloadGivesAnEmptyFile) {
    SetPayload(std::string());
    const PlayerSelection rows[PlayerCount] = {{true, (m_root / "Winamp").c_str()}, {}, {}};
    EXPECT_TRUE(InstallRows(rows));
    ExpectNoBox();
    EXPECT_TRUE(IsFile(Target(PlayerWinamp2, false)));
    EXPECT_EQ(FileBytes(Target(PlayerWinamp2, false)), "");
    EXPECT_FALSE(IsFile(Target(PlayerWinamp2, true)));
}

// Installing again replaces the file: the run repeats in full.
TEST_F(InstallTicked, InstallingTwiceRewrites) {
    const PlayerSelection rows[PlayerCount] = {{true, (m_root / "Winamp").c_str()}, {}, {}};
    EXPECT_TRUE(InstallRows(rows));
    SetPayload(PatternBytes(100) + "second");
    EXPECT_TRUE(InstallRows(rows));
    ExpectNoBox();
    ExpectInstalled(PlayerWinamp2);
}

}  // namespace
