// The dialog under code page 932, as a Japanese user meets it. There the
// system maps the template's "MS Shell Dlg" to a Japanese face; a prefix
// without one falls back to a face that draws every text as empty boxes and
// stretches the dialog, or to a monospaced one that cuts the captions short.
// Run with LC_ALL=ja_JP.UTF-8 (wine's ANSI code page follows the locale).
#include "CaseSupport.h"
#include "DialogLayout.h"
#include "Driver.h"
#include "InstallerStart.h"
#include "payload/ByteView.h"
#include "ui/resource.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using driver::Window;

const std::string BuildDir = E2E_BUILD_DIR;

const int CheckBoxes[] = {IDC_CHECK_WINAMP2, IDC_CHECK_WINAMP3, IDC_CHECK_XMPLAY};
const int PushButtons[] = {IDOK, IDCANCEL, IDC_BROWSE_WINAMP2, IDC_BROWSE_WINAMP3, IDC_BROWSE_XMPLAY};

// A Japanese folder name ("install destination") as a user may type it.
const wchar_t JapaneseSample[] = L"\u30a4\u30f3\u30b9\u30c8\u30fc\u30eb\u5148";

using layout::OwnCopyOfTheDialog;

std::wstring Wide(const std::string& text) {
    std::wstring wide(text.size() + 1, L'\0');
    const int n = ::MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, &wide[0], static_cast<int>(wide.size()));
    wide.resize(n > 0 ? n - 1 : 0);
    return wide;
}

// The characters of `text` that the selected font has no glyph for (the
// system would draw them as empty boxes).
std::wstring MissingGlyphs(HDC dc, const std::wstring& text) {
    std::vector<WORD> glyphs(text.size() + 1);
    std::wstring missing;
    if (::GetGlyphIndicesW(dc, text.c_str(), static_cast<int>(text.size()), glyphs.data(),
                           GGI_MARK_NONEXISTING_GLYPHS) == GDI_ERROR)
        return text;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (glyphs[i] == 0xFFFF && text[i] != L'\n' && text[i] != L'\r') missing += text[i];
    return missing;
}

std::string Hex(const std::wstring& text) {
    std::string out;
    char unit[8];
    for (wchar_t ch : text) {
        std::snprintf(unit, sizeof unit, " U+%04X", static_cast<unsigned>(ch));
        out += unit;
    }
    return out;
}

class Cp932Layout : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(932u, ::GetACP()) << "this suite runs under code page 932 (LC_ALL=ja_JP.UTF-8)";
        ASSERT_TRUE(m_installer.MakeDemoCopy());
        // The Windows version of the run (the matrix sets one per row).
        m_dialog = m_installer.StartDialog();
        ASSERT_TRUE(m_dialog);
    }
    void TearDown() override {
        if (m_dialog && m_dialog.ClickButton(IDCANCEL)) {
            DWORD exitCode = 0;
            EXPECT_TRUE(m_installer.Process().WaitForExit(exitCode)) << "the installer did not end after Cancel";
        }
    }

    // The texts the dialog shows now: the intro and every caption.
    std::vector<std::string> ShownTexts() const {
        std::vector<std::string> texts = {m_dialog.ControlText(IDC_INTRO)};
        for (int id : CheckBoxes) texts.push_back(m_dialog.ControlText(id));
        for (int id : PushButtons) texts.push_back(m_dialog.ControlText(id));
        return texts;
    }

    e2e::InstallerStart m_installer{BuildDir, e2e::InstallerCopyFolder() + "\\layout-cp932.exe"};
    Window m_dialog;
};

TEST_F(Cp932Layout, DialogFontHasTheGlyphsOfEveryTextShown) {
    const OwnCopyOfTheDialog mine;
    ASSERT_NE(nullptr, mine.Handle());
    char face[LF_FACESIZE] = {};
    ::GetTextFaceA(mine.Dc(), sizeof face, face);
    for (const std::string& text : ShownTexts()) {
        const std::wstring missing = MissingGlyphs(mine.Dc(), Wide(text));
        EXPECT_TRUE(missing.empty()) << face << " has no glyph for" << Hex(missing) << " of \""
                                     << driver::Escaped(text) << "\"";
    }
    const std::wstring missing = MissingGlyphs(mine.Dc(), JapaneseSample);
    EXPECT_TRUE(missing.empty()) << face << " has no glyph for" << Hex(missing) << " of a Japanese folder name";
}

// The dialog's client area is the template's size in the Japanese face's own
// base units, the face is the template's 8 points, and every caption fits.
TEST_F(Cp932Layout, DialogIsSizedByItsFontAndEveryCaptionFits) {
    const OwnCopyOfTheDialog mine;
    ASSERT_NE(nullptr, mine.Handle());
    const int pixelsPerInch = ::GetDeviceCaps(mine.Dc(), LOGPIXELSY);
    // At 96 DPI the face's cell is 8 points rounded as MulDiv rounds them.
    std::printf("%s\n", layout::ExpectSizedByItsFontAndEveryCaptionFits(m_dialog, pixelsPerInch, 0).c_str());
}

}  // namespace
