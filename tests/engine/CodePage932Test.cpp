// The path rules under Shift-JIS (code page 932), where the trail byte of a
// double-byte character can be 0x5C, the byte of a backslash. Run with the
// program's ANSI code page set to 932 (wine under LC_ALL=ja_JP.UTF-8).
#include "TestSupport.h"
#include "install/PathRules.h"

#include <gtest/gtest.h>

namespace {

// Two characters whose trail byte is a backslash byte.
constexpr const char Omote[] = "\x95\x5C";  // 表
constexpr const char So[] = "\x83\x5C";     // ソ

class PathRulesCodePage932 : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(::GetACP(), 932u) << "these tests need the ANSI code page 932: run them under wine with "
                                       "LC_ALL=ja_JP.UTF-8 (the locale is made by ./dev setup)";
    }
};

std::string S(const char* a, const char* b = "", const char* c = "", const char* d = "") {
    return std::string(a) + b + c + d;
}

TEST_F(PathRulesCodePage932, TrimsKeepCharactersWhoseTrailByteIsABackslash) {
    EXPECT_EQ(Str(TrimTrailingSeparators(S("C:\\", Omote).c_str())), S("C:\\", Omote));
    EXPECT_EQ(Str(TrimTrailingSeparators(S("C:\\", So, "\\/\\").c_str())), S("C:\\", So));
    EXPECT_EQ(Str(TrimTrailingSeparators(S(Omote, So).c_str())), S(Omote, So));
    EXPECT_EQ(Str(TrimBlanksAndQuotes(S(" \"C:\\", Omote, "\" \t").c_str())), S("C:\\", Omote));
    EXPECT_EQ(Str(TrimBlanksAndQuotes(S("\"", So, "\"").c_str())), S(So));
    // A lead byte directly before the end is a character of its own.
    EXPECT_EQ(Str(TrimTrailingSeparators("C:\\a\\\x95")), "C:\\a\\\x95");
}

TEST_F(PathRulesCodePage932, ByteTestsSeeTheTrailByte) {
    // The last byte is 0x5C: counts as ending in a separator.
    EXPECT_EQ(Str(AsDirectoryPath(S("\"C:\\", Omote, "\"").c_str())), S("C:\\", Omote));
    EXPECT_EQ(Str(AsDirectoryPath(S("C:\\", So, "x").c_str())), S("C:\\", So, "x\\"));
    // Cut just behind the trail byte when no separator follows it.
    EXPECT_EQ(Str(ContainingDirectory(S("C:\\", So, "xmplay.exe,0").c_str())), S("C:\\", So));
    EXPECT_EQ(Str(ContainingDirectory(S("\"C:\\", Omote, "\\xmplay.exe\",0").c_str())), S("C:\\", Omote, "\\"));
    EXPECT_EQ(Str(ContainingDirectory(S(Omote, "x").c_str())), S(Omote));
}

TEST_F(PathRulesCodePage932, FindsAFolderNamedWithSuchCharacters) {
    TempFolder root;
    const std::string folder = root / S(Omote, So);
    ASSERT_TRUE(::CreateDirectoryA(folder.c_str(), nullptr)) << "error " << ::GetLastError();
    ASSERT_TRUE(MakeFile(folder + "\\" + Omote + ".exe"));

    EXPECT_TRUE(PathExists(folder.c_str()));
    EXPECT_TRUE(PathExists(TrimTrailingSeparators((folder + "\\").c_str())));
    EXPECT_TRUE(PathExists((folder + "\\" + Omote + ".exe").c_str()));
    EXPECT_TRUE(PathExists((root / S(Omote, "*")).c_str()));
    // The name ends in 0x5C: a byte-wise trim would have asked for a
    // different (missing) name.
    EXPECT_FALSE(PathExists((root / S(Omote, "\x83")).c_str()));
    const std::vector<std::string> names = ListFolder(root.Path());
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0], S(Omote, So));
}

}  // namespace
