// The dialog under code page 932, as a Japanese user meets it. There the
// system maps the template's "MS Shell Dlg" to a Japanese face; a prefix
// without one falls back to a face that draws every text as empty boxes and
// stretches the dialog, or to a monospaced one that cuts the captions short.
// Run with LC_ALL=ja_JP.UTF-8 (wine's ANSI code page follows the locale).
#include "CaseSupport.h"
#include "DialogTemplate.h"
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

// Template size of IDD_INSTALLER_DIALOG, in dialog units.
const int TemplateWidth = 280, TemplateHeight = 186;

const int CheckBoxes[] = {IDC_CHECK_WINAMP2, IDC_CHECK_WINAMP3, IDC_CHECK_XMPLAY};
const int PushButtons[] = {IDOK, IDCANCEL, IDC_BROWSE_WINAMP2, IDC_BROWSE_WINAMP3, IDC_BROWSE_XMPLAY};

// A Japanese folder name ("install destination") as a user may type it.
const wchar_t JapaneseSample[] = L"\u30a4\u30f3\u30b9\u30c8\u30fc\u30eb\u5148";

// The installer's own dialog template, created hidden in this process: its
// font is the one the system picks for the template here, and MapDialogRect
// works only on a dialog of one's own process.
class OwnCopyOfTheDialog {
public:
    OwnCopyOfTheDialog() {
        const ResourceOf program(BuildDir + "/installer.exe");
        m_hwnd = CreateHiddenDialog(program.Find(RT_DIALOG, IDD_INSTALLER_DIALOG));
        if (m_hwnd) {
            m_dc = ::GetDC(m_hwnd);
            m_oldFont = ::SelectObject(m_dc, reinterpret_cast<HGDIOBJ>(::SendMessageA(m_hwnd, WM_GETFONT, 0, 0)));
        }
    }
    ~OwnCopyOfTheDialog() {
        if (m_dc) {
            ::SelectObject(m_dc, m_oldFont);
            ::ReleaseDC(m_hwnd, m_dc);
        }
        if (m_hwnd) ::DestroyWindow(m_hwnd);
    }
    OwnCopyOfTheDialog(const OwnCopyOfTheDialog&) = delete;
    OwnCopyOfTheDialog& operator=(const OwnCopyOfTheDialog&) = delete;

    HWND Handle() const { return m_hwnd; }
    // A device context with the dialog's font selected.
    HDC Dc() const { return m_dc; }

private:
    HWND m_hwnd = nullptr;
    HDC m_dc = nullptr;
    HGDIOBJ m_oldFont = nullptr;
};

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

int TextWidth(HDC dc, const std::string& text) {
    SIZE size = {};
    ::GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx;
}

SIZE SizeOf(HWND window) {
    RECT r = {};
    ::GetWindowRect(window, &r);
    return SIZE{r.right - r.left, r.bottom - r.top};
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

// The dialog's client area is the template's size in the font's own base
// units (the average width of the Latin letters, the font's height), the
// font is the template's 8 points, and every caption fits its control.
TEST_F(Cp932Layout, DialogIsSizedByItsFontAndEveryCaptionFits) {
    const OwnCopyOfTheDialog mine;
    ASSERT_NE(nullptr, mine.Handle());
    HDC dc = mine.Dc();
    TEXTMETRICA metrics = {};
    ASSERT_TRUE(::GetTextMetricsA(dc, &metrics));
    char face[LF_FACESIZE] = {};
    ::GetTextFaceA(dc, sizeof face, face);
    const int pixelsPerInch = ::GetDeviceCaps(dc, LOGPIXELSY);
    EXPECT_EQ(::MulDiv(8, pixelsPerInch, 72), metrics.tmHeight - metrics.tmInternalLeading)
        << face << ": the character height of 8 points";

    const int baseX = (TextWidth(dc, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 26 + 1) / 2;
    const int baseY = metrics.tmHeight;
    const SIZE expected = {::MulDiv(TemplateWidth, baseX, 4), ::MulDiv(TemplateHeight, baseY, 8)};
    RECT mapped = {0, 0, TemplateWidth, TemplateHeight};
    ASSERT_TRUE(::MapDialogRect(mine.Handle(), &mapped));
    EXPECT_EQ(expected.cx, mapped.right) << "the dialog manager's base units differ from the font's";
    EXPECT_EQ(expected.cy, mapped.bottom) << "the dialog manager's base units differ from the font's";

    RECT client = {};
    ASSERT_TRUE(::GetClientRect(m_dialog.Handle(), &client));
    EXPECT_EQ(expected.cx, client.right);
    EXPECT_EQ(expected.cy, client.bottom);
    std::printf("font \"%s\", base units %d x %d, client %ld x %ld\n", face, baseX, baseY, client.right,
                client.bottom);

    // A check box draws its box (12 pixels at 96 dpi, and one) and a gap of
    // 4 before the caption; a push button keeps 2 pixels of frame each side.
    const int box = ::MulDiv(12, ::GetDeviceCaps(dc, LOGPIXELSX), 96) + 1 + 4;
    for (int id : CheckBoxes) {
        const std::string caption = m_dialog.ControlText(id);
        EXPECT_LE(TextWidth(dc, caption), SizeOf(m_dialog.Control(id)).cx - box) << "\"" << caption << "\"";
    }
    for (int id : PushButtons) {
        const std::string caption = m_dialog.ControlText(id);
        EXPECT_LE(TextWidth(dc, caption), SizeOf(m_dialog.Control(id)).cx - 4) << "\"" << caption << "\"";
    }
    const std::string intro = m_dialog.ControlText(IDC_INTRO);
    const SIZE introBox = SizeOf(m_dialog.Control(IDC_INTRO));
    RECT needed = {0, 0, introBox.cx, 0};
    ::DrawTextA(dc, intro.c_str(), -1, &needed, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS);
    EXPECT_LE(needed.bottom, introBox.cy) << "the intro text runs past its static";
}

}  // namespace
