// Installing when the system refuses: a plug-in file another process holds
// open, a volume that fills up during the write, a read-only volume.
//
// The two volumes are mounted on the Linux side by tests/harness/with-volumes.sh
// and mapped as wine drives; it names them in TEST_FULL_DRIVE and
// TEST_READONLY_DRIVE, or says in TEST_VOLUMES_UNAVAILABLE why it could not.
#include "InstallFixture.h"

#include <algorithm>
#include <cstdlib>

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

using InstallFault = InstallFixture;

TEST_F(InstallFault, PluginHeldOpenByAnotherProcess) {
    MakePlayer(PlayerWinamp2, "Winamp");
    const std::string plugins = m_root / "Winamp\\Plugins";
    ASSERT_TRUE(MakeFile(plugins + "\\in_demo.dll", "loaded build"));
    ASSERT_TRUE(MakeFile(plugins + "\\in_demo9x.dll", "old 9x"));
    {
        FileHolder holder(plugins + "\\in_demo.dll");
        ASSERT_EQ(holder.Failure(), "");
        EXPECT_FALSE(InstallRow(PlayerWinamp2, m_root / "Winamp"));
    }
    ExpectOneError(WriteFailedText("in_demo.dll", plugins));
    // The refused deletion went unreported; the one before it stays made.
    EXPECT_EQ(ListFolder(plugins), std::vector<std::string>{"in_demo.dll"});
    EXPECT_EQ(FileBytes(plugins + "\\in_demo.dll"), "loaded build");
}

// On 9x the held file is only the old NT name: its deletion fails silently
// and the 9x file is written.
TEST_F(InstallFault, HeldOldNameDoesNotStopThe9xBuild) {
    m_dlg.m_bWin9x = true;
    MakePlayer(PlayerWinamp3, "Winamp3");
    const std::string wacs = m_root / "Winamp3\\Wacs";
    ASSERT_TRUE(MakeFile(wacs + "\\cnv_demo.wac", "loaded build"));
    {
        FileHolder holder(wacs + "\\cnv_demo.wac");
        ASSERT_EQ(holder.Failure(), "");
        EXPECT_TRUE(InstallRow(PlayerWinamp3, m_root / "Winamp3"));
    }
    ExpectNoBox();
    EXPECT_EQ(FileBytes(wacs + "\\cnv_demo.wac"), "loaded build");
    ExpectPayloadIn(wacs + "\\cnv_demo9x.wac");
}

using InstallOnVolume = InstallFixture;

TEST_F(InstallOnVolume, FullDiskLeavesNoIncompleteFile) {
    const std::string drive = Environment("TEST_FULL_DRIVE");
    if (drive.empty()) GTEST_SKIP() << WhyNoVolume();
    const std::string player = drive + "\\Winamp";
    const std::string plugins = player + "\\Plugins";
    RemoveTree(player);
    ASSERT_TRUE(MakeDirectory(plugins));
    ASSERT_TRUE(MakeFile(player + "\\winamp.exe", "player"));
    ASSERT_TRUE(MakeFile(plugins + "\\in_demo9x.dll", "old 9x"));
    ULARGE_INTEGER freeBytes{};
    ASSERT_TRUE(::GetDiskFreeSpaceExA((drive + "\\").c_str(), &freeBytes, nullptr, nullptr));
    ASSERT_LT(freeBytes.QuadPart, 8u << 20) << drive << " is not the small volume";
    SetPayload(PatternBytes(static_cast<std::size_t>(freeBytes.QuadPart) + (256u << 10)));

    EXPECT_FALSE(InstallRow(PlayerWinamp2, player));
    ExpectOneError(WriteFailedText("in_demo.dll", plugins));
    EXPECT_EQ(ListFolder(plugins), std::vector<std::string>{});
    EXPECT_EQ(ListFolder(player), (std::vector<std::string>{"Plugins", "winamp.exe"}));

    // The space of the removed file came back: a payload that fits goes in.
    SetPayload(PatternBytes(4096));
    EXPECT_TRUE(InstallRow(PlayerWinamp2, player));
    ExpectPayloadIn(plugins + "\\in_demo.dll");
    RemoveTree(player);
}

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
