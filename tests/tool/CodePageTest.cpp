// --code-page: the names and the verdict the installer gives on a system of
// that ANSI code page, for the plug-in variants whose names go beyond ASCII.
// (tests/tool/run-code-page-tests.sh holds them against the installer itself
// under wine.)
#include "ToolHarness.h"

#include <gtest/gtest.h>

namespace {

fs::path Variant(const std::string& name) { return fs::path(INSTALLER_WIN32_TREE) / "fixtures/e2e" / (name + ".dll"); }

std::string Inexact(unsigned codePage) {
    return " (not exact: code page " + std::to_string(codePage) +
           " has no exact mapping for a character; Windows' best-fit conversion may differ)";
}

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
    bool titleExact, nameExact;
};

// What wine's conversion gives (measured on the installer); the Linux build
// marks the guesses it had to make.
const Prediction predictions[] = {
    {"accented-name", 1252, "Demo Plugin v1.23", "d\u00e9mo", true, true},
    {"accented-name", 1251, "Demo Plugin v1.23", "demo", true, false},
    {"accented-name", 932, "Demo Plugin v1.23", "demo", true, false},
    {"full-width-name", 1252, "Demo Plugin v1.23", "demo", true, false},
    {"full-width-name", 932, "", "", true, true},
    {"cyrillic-product", 1252, "?????? v1.23", "demo", false, true},
    {"cyrillic-product", 1251, "\u041f\u0440\u0438\u0432\u0435\u0442 v1.23", "demo", true, true},
    {"cyrillic-product", 932, "\u041f\u0440\u0438\u0432\u0435\u0442 v1.23", "demo", true, true},
};

class Predicts : public testing::TestWithParam<Prediction> {};

TEST_P(Predicts, NamesAndVerdictWhenPreparingAndInspecting) {
    const Prediction& p = GetParam();
    ScratchFolder folder;
    const std::string titleNote = p.titleExact ? "" : Inexact(p.codePage);
    const std::string nameNote = p.nameExact ? "" : Inexact(p.codePage);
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
    for (const std::string& line : {"display-title: " + std::string(p.displayTitle) + titleNote,
                                    "base-name: " + base + nameNote, "Winamp 2/5 on NT: in_" + base + ".dll" + nameNote,
                                    "Winamp 3 on 9x: cnv_" + base + "9x.wac" + nameNote,
                                    "XMPlay on NT: xmp-" + base + ".dll" + nameNote})
        EXPECT_NE(prepare.out.find(line + "\n"), std::string::npos) << "missing: " << line << "\nin:\n" << prepare.out;

    const ToolResult inspect = RunTool(folder.Path(), {"--code-page", std::to_string(p.codePage), "--inspect",
                                                       (folder / "out.exe").string()});
    auto report = ParseReport(inspect.out);
    EXPECT_EQ(report["display-title"], p.displayTitle + titleNote);
    EXPECT_EQ(report["base-name"], base + nameNote);
    EXPECT_EQ(report["start-up"], "accepts" + nameNote);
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

// A refusal the Linux build can only guess at (a Cyrillic "і" where "in_"
// should be: code page 1252 has no such letter) is a warning, not a refusal.
TEST(CodePage, GuessedRefusalWarnsAndPrepares) {
    ScratchFolder folder;
    Bytes image = ReadBytes(FixtureNT());
    ASSERT_TRUE(ReplaceOnce(image, Utf16("in_demo.dll"), Utf16(u"\u0456n_demo.dll")));
    WriteBytes(folder / "cyrillic-i.dll", image);
    const ToolResult prepare = Prepare(folder, folder / "cyrillic-i.dll", 1252);
    ASSERT_EQ(prepare.exitCode, 0) << prepare.err;
    EXPECT_EQ(LineCount(prepare.err), 1) << prepare.err;
    for (const char* part : {"warning", "may refuse", "\"Original filename failed\"", "not exact"})
        EXPECT_NE(prepare.err.find(part), std::string::npos) << part << " missing in: " << prepare.err;
    const ToolResult inspect = RunTool(folder.Path(), {"--inspect", (folder / "out.exe").string()});
    EXPECT_EQ(ParseReport(inspect.out)["start-up"], "refuses: Original filename failed" + Inexact(1252));
}

TEST(CodePage, BadNumbersAreUsageErrorsAndUnknownOnesRefused) {
    ScratchFolder folder;
    for (const char* bad : {"0", "abc", "65536", "-1", "99999999999"}) {
        const ToolResult run = RunTool(folder.Path(), {"--code-page", bad, "--inspect", FixtureNT().string()});
        EXPECT_EQ(run.exitCode, 2) << bad << ": " << run.err;
    }
    const ToolResult unknown = RunTool(folder.Path(), {"--code-page", "12345", "--inspect", FixtureNT().string()});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_NE(unknown.err.find("code page 12345"), std::string::npos) << unknown.err;
}

}  // namespace
