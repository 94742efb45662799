// The directory-text rules, as case tables, and PathExists on real entries.
#include "TestSupport.h"
#include "install/PathRules.h"

#include <gtest/gtest.h>

namespace {

struct TextCase {
    const char* text;
    const char* expected;
};

void PrintTo(const TextCase& c, std::ostream* out) { *out << '[' << c.text << ']'; }

class TrimBlanksAndQuotesCases : public ::testing::TestWithParam<TextCase> {};
class TrimTrailingSeparatorsCases : public ::testing::TestWithParam<TextCase> {};
class AsDirectoryPathCases : public ::testing::TestWithParam<TextCase> {};
class ContainingDirectoryCases : public ::testing::TestWithParam<TextCase> {};

TEST_P(TrimBlanksAndQuotesCases, Trims) {
    const CString text(GetParam().text);
    EXPECT_EQ(Str(TrimBlanksAndQuotes(text)), GetParam().expected);
    EXPECT_EQ(Str(text), GetParam().text);  // the argument is left alone
}

TEST_P(TrimTrailingSeparatorsCases, Trims) {
    EXPECT_EQ(Str(TrimTrailingSeparators(GetParam().text)), GetParam().expected);
}

TEST_P(AsDirectoryPathCases, EndsInOneSeparator) {
    EXPECT_EQ(Str(AsDirectoryPath(GetParam().text)), GetParam().expected);
}

TEST_P(ContainingDirectoryCases, CutsBehindLastSeparator) {
    EXPECT_EQ(Str(ContainingDirectory(GetParam().text)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, TrimBlanksAndQuotesCases,
                         ::testing::Values(TextCase{"", ""}, TextCase{" \t\"\" \t\"", ""},
                                           TextCase{"  \"C:\\Program Files\\Winamp\\\"\t", "C:\\Program Files\\Winamp\\"},
                                           // Quotes are not paired; what is inside stays.
                                           TextCase{"C:\\Games\\Winamp\\uninstall.exe\" /S",
                                                    "C:\\Games\\Winamp\\uninstall.exe\" /S"},
                                           TextCase{"\"\"C:\\a b\\\"", "C:\\a b\\"},
                                           TextCase{"\t\"C:\\x\" \"y\"", "C:\\x\" \"y"}));

INSTANTIATE_TEST_SUITE_P(Table, TrimTrailingSeparatorsCases,
                         ::testing::Values(TextCase{"C:\\Games\\Winamp\\/\\", "C:\\Games\\Winamp"},
                                           TextCase{"C:\\", "C:"}, TextCase{"\\/", ""}, TextCase{"", ""},
                                           TextCase{"\\\\server\\share\\", "\\\\server\\share"},
                                           TextCase{"C:\\Games\\Winamp ", "C:\\Games\\Winamp "},
                                           TextCase{"C:\\Games\\Winamp\\ ", "C:\\Games\\Winamp\\ "},
                                           TextCase{"C:/a\\b/", "C:/a\\b"}));

INSTANTIATE_TEST_SUITE_P(Table, AsDirectoryPathCases,
                         ::testing::Values(TextCase{"", "\\"}, TextCase{" \t\"", "\\"},
                                           TextCase{"C:\\Games", "C:\\Games\\"}, TextCase{"C:", "C:\\"},
                                           TextCase{"\"C:\\Games\"", "C:\\Games\\"},
                                           TextCase{"C:/Games/", "C:/Games/"},
                                           TextCase{"C:\\Games\\\\", "C:\\Games\\\\"},
                                           TextCase{" C:\\Games\\ ", "C:\\Games\\"}));

INSTANTIATE_TEST_SUITE_P(
    Table, ContainingDirectoryCases,
    ::testing::Values(TextCase{"\"C:\\Program Files\\Winamp\\uninstall.exe\"", "C:\\Program Files\\Winamp\\"},
                      TextCase{"C:\\Program Files\\XMPlay\\xmplay.exe,1", "C:\\Program Files\\XMPlay\\"},
                      TextCase{"\"C:\\Program Files\\XMPlay\\xmplay.exe\",0", "C:\\Program Files\\XMPlay\\"},
                      TextCase{"C:/Games/Winamp/winamp.exe", "C:/Games/Winamp/"},
                      TextCase{"C:\\Games/Winamp\\uninstall.exe", "C:\\Games/Winamp\\"},
                      TextCase{"C:\\Program Files\\Winamp\\uninstall.exe /S", "C:\\Program Files\\Winamp\\uninstall.exe /"},
                      TextCase{"\"C:\\Program Files\\Winamp\\uninstall.exe\" /S",
                               "C:\\Program Files\\Winamp\\uninstall.exe\" /"},
                      TextCase{"C:\\Games\\", "C:\\Games\\"}, TextCase{"xmplay.exe,0", ""},
                      TextCase{"C:uninstall.exe", ""}, TextCase{"", ""}));

class PathExistsOnDisk : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(MakeDirectory(m_root / "Player"));
        ASSERT_TRUE(MakeFile(m_root / "Player\\player.exe", "x"));
    }
    TempFolder m_root;
};

TEST_F(PathExistsOnDisk, FindsFilesAndDirectoriesAlike) {
    EXPECT_TRUE(PathExists((m_root / "Player").c_str()));
    EXPECT_TRUE(PathExists((m_root / "Player\\player.exe").c_str()));
    EXPECT_TRUE(PathExists((m_root / "PLAYER\\Player.EXE").c_str()));  // the file system ignores case
    EXPECT_FALSE(PathExists((m_root / "Player\\other.exe").c_str()));
    EXPECT_FALSE(PathExists((m_root / "Missing\\player.exe").c_str()));
}

TEST_F(PathExistsOnDisk, WildcardsMatch) {
    EXPECT_TRUE(PathExists((m_root / "Player\\*.exe").c_str()));
    EXPECT_TRUE(PathExists((m_root / "Pla?er").c_str()));
    EXPECT_FALSE(PathExists((m_root / "Player\\*.dll").c_str()));
}

TEST_F(PathExistsOnDisk, EmptyTextIsNotFound) { EXPECT_FALSE(PathExists("")); }

}  // namespace
