// CString where it can really go wrong: appending from itself while growing,
// direct buffer writing, clipping and the small formatter.
#include "framework/CString.h"
#include "support/CStringText.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>

namespace {

TEST(CStringAppend, OwnContentsWhileGrowing) {
    CString s("abcdefghijklmnop");  // beyond the first allocation, so the append reallocates
    for (int i = 0; i < 6; ++i) s += s;
    EXPECT_EQ(s.GetLength(), 16u << 6);
    std::string expected = "abcdefghijklmnop";
    for (int i = 0; i < 6; ++i) expected += expected;
    EXPECT_EQ(Str(s), expected);
}

TEST(CStringAppend, PartOfOwnContents) {
    CString s("0123456789abcdef");
    s.Append(s.GetString() + 10, 6);
    EXPECT_EQ(Str(s), "0123456789abcdefabcdef");
    s += s.GetString() + 20;  // as a C string: "ef"
    EXPECT_EQ(Str(s), "0123456789abcdefabcdefef");
}

TEST(CStringAppend, AssignFromOwnContents) {
    CString s("prefix-suffix");
    s = s.GetString() + 7;
    EXPECT_EQ(Str(s), "suffix");
    const CString& same = s;
    s = same;
    EXPECT_EQ(Str(s), "suffix");
}

TEST(CStringAppend, BytesWithZeroInside) {
    CString s;
    s.Append("a\0b", 3);
    EXPECT_EQ(s.GetLength(), 3u);
    EXPECT_NE(s, CString("a"));
}

TEST(CStringBuffer, ReleaseTakesLengthUpToFirstZero) {
    CString s("old text");
    char* buffer = s.GetBuffer(40);
    std::snprintf(buffer, 41, "%s", "a new and much longer text");
    s.ReleaseBuffer();
    EXPECT_EQ(Str(s), "a new and much longer text");
}

TEST(CStringBuffer, ReleaseWithExplicitLength) {
    CString s;
    char* buffer = s.GetBuffer(8);
    for (int i = 0; i < 8; ++i) buffer[i] = static_cast<char>('a' + i);
    s.ReleaseBuffer(5);
    EXPECT_EQ(Str(s), "abcde");
    EXPECT_EQ(s.GetString()[5], '\0');
}

TEST(CStringBuffer, KeepsCurrentTextAndStopsWithoutZero) {
    CString s("keep");
    char* buffer = s.GetBuffer(2);  // smaller than the text: the text stays
    EXPECT_EQ(std::string(buffer, 4), "keep");
    // Fill everything GetBuffer promised, with no zero: the length is bounded.
    buffer = s.GetBuffer(32);
    for (int i = 0; i < 32; ++i) buffer[i] = 'x';
    s.ReleaseBuffer();
    EXPECT_GE(s.GetLength(), 32u);
    EXPECT_EQ(s.GetString()[s.GetLength()], '\0');
}

TEST(CStringBuffer, ReleaseWithLengthZeroEmpties) {
    CString s("text");
    s.GetBuffer(4);
    s.ReleaseBuffer(0);
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_STREQ(s.GetString(), "");
}

TEST(CStringSlices, ClipAtEnds) {
    const CString s("in_demo.dll");
    EXPECT_EQ(Str(s.Left(3)), "in_");
    EXPECT_EQ(Str(s.Left(99)), "in_demo.dll");
    EXPECT_EQ(Str(s.Left(0)), "");
    EXPECT_EQ(Str(s.Right(4)), ".dll");
    EXPECT_EQ(Str(s.Right(99)), "in_demo.dll");
    EXPECT_EQ(Str(s.Right(0)), "");
    EXPECT_EQ(Str(s.Mid(3, 4)), "demo");
    EXPECT_EQ(Str(s.Mid(3, 99)), "demo.dll");
    EXPECT_EQ(Str(s.Mid(11, 1)), "");
    EXPECT_EQ(Str(s.Mid(99, 1)), "");
    EXPECT_EQ(Str(s.Mid(3, static_cast<std::size_t>(-1))), "demo.dll");
    EXPECT_EQ(Str(CString().Left(3)), "");
    EXPECT_EQ(Str(CString().Right(3)), "");
}

TEST(CStringFormat, ArgumentsCopiedAsIs) {
    CString s;
    s.Format("%s: %d%%", "100% done %d", 7);
    EXPECT_EQ(Str(s), "100% done %d: 7%");
}

TEST(CStringFormat, Numbers) {
    CString s;
    s.Format("%d|%d|%d|%u|%u", -42, 0, INT_MIN, 0u, UINT_MAX);
    EXPECT_EQ(Str(s), "-42|0|-2147483648|0|4294967295");
}

TEST(CStringFormat, OwnTextAsArgument) {
    CString s("abc");
    s.Format("[%s]", s.GetString());
    EXPECT_EQ(Str(s), "[abc]");
}

}  // namespace
