// --code-page: the names and the verdict the installer gives on a system of
// that ANSI code page, for the plug-in variants whose names go beyond ASCII.
// (tests/tool/run-code-page-tests.sh holds them against the installer itself
// under wine; the numbers it refuses stand with the other command-line
// mistakes in PrepareTest.cpp.)
#include "ToolHarness.h"

#include <gtest/gtest.h>

namespace {

fs::path Variant(const std::string& name) { return fs::path(INSTALLER_WIN32_TREE) / "fixtures/e2e" / (name + ".dll"); }

ToolResult Prepare(const ScratchFolder& folder, const fs::path& nt, unsigned codePage) {
    return RunTool(folder.Path(), {"--code-page", std::to_string(codePage), "--nt", nt.string(), "--9x",
                                   Fixture9x().string(), "-o", (folder / "out.exe").string(),
                                   InstallerExe().string()});
}

TEST(CodePage, AsciiIdentityPrintsTheSameInEveryCodePage) {
    ScratchFolder folder;
    const ToolResult reference = RunTool(folder.Path(), {"--inspect", FixtureNT().string()});
    ASSERT_EQ(reference.exitCode, 0);
    for (unsigned codePage : {1252u, 1251u, 1250u, 932u, 936u, 949u, 950u}) {
        const ToolResult run = RunTool(folder.Path(), {"--code-page", std::to_string(codePage), "--inspect",
                                                       FixtureNT().string()});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, reference.out) << "code page " << codePage;
    }
}

struct Prediction {
    const char* variant;
    unsigned codePage;
    const char* displayTitle;  // for a plug-in the installer accepts
    const char* baseName;      // empty: the installer refuses "Original filename failed"
};

// What the installer shows (measured under wine); the Linux build converts
// by Windows' own tables, best fit included, and marks nothing.
const Prediction predictions[] = {
    {"accented-name", 1252, "Demo Plugin v1.23", "d\u00e9mo"},
    {"accented-name", 1251, "Demo Plugin v1.23", "demo"},
    {"accented-name", 932, "Demo Plugin v1.23", "demo"},
    {"full-width-name", 1252, "Demo Plugin v1.23", "demo"},
    {"full-width-name", 932, "", ""},
    {"cyrillic-product", 1252, "?????? v1.23", "demo"},
    {"cyrillic-product", 1251, "\u041f\u0440\u0438\u0432\u0435\u0442 v1.23", "demo"},
    {"cyrillic-product", 932, "\u041f\u0440\u0438\u0432\u0435\u0442 v1.23", "demo"},
    // The code page's letter case, not Unicode's (tool.wine.letter-case).
    {"case-dotted-i", 1254, "Demo Plugin v1.23", "d\u0130z\u0130"},
    {"case-dotted-i", 1252, "Demo Plugin v1.23", "dizi"},
    {"case-dotted-i-prefix", 1254, "", ""},
    {"case-dotted-i-prefix", 1252, "Demo Plugin v1.23", "demo"},
    {"case-roman-one", 936, "Demo Plugin v1.23", "\u2170demo"},
    {"case-sound-mark-suffix", 932, "Demo Plugin v1.23", "demo"},
    {"case-ohm", 949, "Demo Plugin v1.23", "\u2126demo"},
};

class Predicts : public testing::TestWithParam<Prediction> {};

TEST_P(Predicts, NamesAndVerdictWhenPreparingAndInspecting) {
    const Prediction& p = GetParam();
    ScratchFolder folder;
    const std::string base = p.baseName;

    const ToolResult prepare = Prepare(folder, Variant(p.variant), p.codePage);
    if (base.empty()) {
        EXPECT_EQ(prepare.exitCode, 1);
        EXPECT_EQ(LineCount(prepare.err), 1) << prepare.err;
        for (std::string part : {"\"Original filename failed\" in code page " + std::to_string(p.codePage),
                                 std::string("does not begin with \"in_\"")})
            EXPECT_NE(prepare.err.find(part), std::string::npos) << prepare.err;
        return;
    }
    ASSERT_EQ(prepare.exitCode, 0) << prepare.err;
    for (const std::string& line : {"display-title: " + std::string(p.displayTitle), "base-name: " + base,
                                    "Winamp 2/5 on NT: in_" + base + ".dll", "Winamp 3 on 9x: cnv_" + base + "9x.wac",
                                    "XMPlay on NT: xmp-" + base + ".dll"})
        EXPECT_NE(prepare.out.find(line + "\n"), std::string::npos) << "missing: " << line << "\nin:\n" << prepare.out;

    const ToolResult inspect = RunTool(folder.Path(), {"--code-page", std::to_string(p.codePage), "--inspect",
                                                       (folder / "out.exe").string()});
    auto report = ParseReport(inspect.out);
    EXPECT_EQ(report["display-title"], p.displayTitle);
    EXPECT_EQ(report["base-name"], base);
    EXPECT_EQ(report["start-up"], "accepts");
}

INSTANTIATE_TEST_SUITE_P(CodePage, Predicts, testing::ValuesIn(predictions),
                         [](const testing::TestParamInfo<Prediction>& info) {
                             std::string name = std::string(info.param.variant) + "_" +
                                                std::to_string(info.param.codePage);
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

TEST(CodePage, InspectOfAnInstallerGivesTheRefusal) {
    ScratchFolder folder;
    ASSERT_EQ(Prepare(folder, Variant("full-width-name"), 1252).exitCode, 0);
    const ToolResult run =
        RunTool(folder.Path(), {"--code-page", "932", "--inspect", (folder / "out.exe").string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    auto report = ParseReport(run.out);
    EXPECT_EQ(report["start-up"], "refuses: Original filename failed");
    EXPECT_EQ(report["base-name"], "");
    EXPECT_EQ(report["original-file-name"], "\uff49\uff4e\uff3fdemo.\uff44\uff4c\uff4c");
}

// A Cyrillic "і" where "in_" should be: code page 1252 has no such letter,
// nor a best fit for it, so the installer sees "?n_demo.dll".
TEST(CodePage, RefusalByTheConversionIsCertain) {
    ScratchFolder folder;
    Bytes image = ReadBytes(FixtureNT());
    ASSERT_TRUE(ReplaceOnce(image, Utf16("in_demo.dll"), Utf16(u"\u0456n_demo.dll")));
    WriteBytes(folder / "cyrillic-i.dll", image);
    const ToolResult prepare = Prepare(folder, folder / "cyrillic-i.dll", 1252);
    EXPECT_EQ(prepare.exitCode, 1);
    EXPECT_EQ(LineCount(prepare.err), 1) << prepare.err;
    EXPECT_NE(prepare.err.find("\"?n_demo.dll\" in code page 1252, does not begin with \"in_\""), std::string::npos)
        << prepare.err;
    EXPECT_FALSE(fs::exists(folder / "out.exe"));
}

// Code page 950 has a capital roman numeral one but not its small form: the
// installer's lower-casing makes it "?", which no file name may hold.
TEST(CodePage, RefusalByTheLowerCasing) {
    ScratchFolder folder;
    const ToolResult prepare = Prepare(folder, Variant("case-roman-one"), 950);
    EXPECT_EQ(prepare.exitCode, 1);
    EXPECT_EQ(LineCount(prepare.err), 1) << prepare.err;
    EXPECT_NE(prepare.err.find("\"Original filename failed\" in code page 950: its original file name "
                               "\"in_\u2160demo.dll\" holds \"\u2160\" (U+2160), which the installer's lower-casing "
                               "turns into \"?"),
              std::string::npos)
        << prepare.err;
    EXPECT_FALSE(fs::exists(folder / "out.exe"));
}

// The reason names the character and what the code page makes of it.
struct ForbiddenName {
    const char* name;
    std::u16string originalName;  // as long as "in_demo.dll"
    unsigned codePage;
    const char* reason;           // part of the one line of the refusal
};

const ForbiddenName forbiddenNames[] = {
    {"Backslash", u"in_\\emo.dll", 1252, "holds \"\\\" (U+005C), and a file name may not hold"},
    {"Slash", u"in_d/mo.dll", 932, "holds \"/\" (U+002F), and"},
    {"FullWidthBackslash", u"in_\uFF3Cemo.dll", 1251, "holds \"\uFF3C\" (U+FF3C), which becomes \"\\\" in code page 1251"},
    {"Yen", u"in_\u00A5emo.dll", 932, "holds \"\u00A5\" (U+00A5), which becomes \"\\\" in code page 932"},
    {"Unmapped", u"in_\u0434emo.dll", 1252,
     "holds \"\u0434\" (U+0434), which code page 1252 has no character for: it becomes \"?\""},
    {"Tab", u"in_\temo.dll", 1252, "holds the control character U+0009, and"},
    {"Colon", u"in_d:mo.dll", 1250, "holds \":\" (U+003A)"},
};

void PrintTo(const ForbiddenName& c, std::ostream* out) { *out << c.name; }

class RefusesForbidden : public testing::TestWithParam<ForbiddenName> {};

TEST_P(RefusesForbidden, NamingTheCharacter) {
    const ForbiddenName& c = GetParam();
    ScratchFolder folder;
    Bytes image = ReadBytes(FixtureNT());
    ASSERT_TRUE(ReplaceOnce(image, Utf16("in_demo.dll"), Utf16(c.originalName)));
    WriteBytes(folder / "forbidden.dll", image);
    const ToolResult prepare = Prepare(folder, folder / "forbidden.dll", c.codePage);
    EXPECT_EQ(prepare.exitCode, 1);
    EXPECT_EQ(LineCount(prepare.err), 1) << prepare.err;
    for (const std::string& part : {std::string("\"Original filename failed\""), std::string(c.reason)})
        EXPECT_NE(prepare.err.find(part), std::string::npos) << part << "\nin: " << prepare.err;
    EXPECT_FALSE(fs::exists(folder / "out.exe"));
    const ToolResult inspect = RunTool(folder.Path(), {"--code-page", std::to_string(c.codePage), "--inspect",
                                                       (folder / "forbidden.dll").string()});
    EXPECT_EQ(ParseReport(inspect.out)["start-up"], "refuses: Original filename failed");
}

INSTANTIATE_TEST_SUITE_P(CodePage, RefusesForbidden, testing::ValuesIn(forbiddenNames),
                         [](const testing::TestParamInfo<ForbiddenName>& info) { return std::string(info.param.name); });

}  // namespace
