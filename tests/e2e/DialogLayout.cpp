#include "DialogLayout.h"

#include "DialogTemplate.h"
#include "ui/resource.h"

#include <gtest/gtest.h>

namespace layout {
namespace {

const std::string BuildDir = E2E_BUILD_DIR;

// Template size of IDD_INSTALLER_DIALOG, in dialog units.
const int TemplateWidth = 280, TemplateHeight = 186;

const int CheckBoxes[] = {IDC_CHECK_WINAMP2, IDC_CHECK_WINAMP3, IDC_CHECK_XMPLAY};
const int PushButtons[] = {IDOK, IDCANCEL, IDC_BROWSE_WINAMP2, IDC_BROWSE_WINAMP3, IDC_BROWSE_XMPLAY};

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

}  // namespace

OwnCopyOfTheDialog::OwnCopyOfTheDialog() {
    const ResourceOf program(BuildDir + "/installer.exe");
    m_hwnd = CreateHiddenDialog(program.Find(RT_DIALOG, IDD_INSTALLER_DIALOG));
    if (m_hwnd) {
        m_dc = ::GetDC(m_hwnd);
        m_oldFont = ::SelectObject(m_dc, reinterpret_cast<HGDIOBJ>(::SendMessageA(m_hwnd, WM_GETFONT, 0, 0)));
    }
}

OwnCopyOfTheDialog::~OwnCopyOfTheDialog() {
    if (m_dc) {
        ::SelectObject(m_dc, m_oldFont);
        ::ReleaseDC(m_hwnd, m_dc);
    }
    if (m_hwnd) ::DestroyWindow(m_hwnd);
}

std::string ExpectSizedByItsFontAndEveryCaptionFits(const driver::Window& dialog, int pixelsPerInch,
                                                    int heightTolerance) {
    const OwnCopyOfTheDialog mine;
    if (!mine.Handle()) {
        ADD_FAILURE() << "cannot make a copy of the installer's dialog here";
        return std::string();
    }
    HDC dc = mine.Dc();
    TEXTMETRICA metrics = {};
    EXPECT_TRUE(::GetTextMetricsA(dc, &metrics));
    char face[LF_FACESIZE] = {};
    ::GetTextFaceA(dc, sizeof face, face);
    EXPECT_EQ(pixelsPerInch, ::GetDeviceCaps(dc, LOGPIXELSY));
    EXPECT_NEAR(::MulDiv(8, pixelsPerInch, 72), metrics.tmHeight - metrics.tmInternalLeading, heightTolerance)
        << face << ": the character height of 8 points";

    const int baseX = (TextWidth(dc, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 26 + 1) / 2;
    const int baseY = metrics.tmHeight;
    const SIZE expected = {::MulDiv(TemplateWidth, baseX, 4), ::MulDiv(TemplateHeight, baseY, 8)};
    RECT mapped = {0, 0, TemplateWidth, TemplateHeight};
    EXPECT_TRUE(::MapDialogRect(mine.Handle(), &mapped));
    EXPECT_EQ(expected.cx, mapped.right) << "the dialog manager's base units differ from the font's";
    EXPECT_EQ(expected.cy, mapped.bottom) << "the dialog manager's base units differ from the font's";

    RECT client = {};
    EXPECT_TRUE(::GetClientRect(dialog.Handle(), &client));
    EXPECT_EQ(expected.cx, client.right);
    EXPECT_EQ(expected.cy, client.bottom);

    // A check box draws its box (12 pixels at 96 dpi, and one) and a gap of
    // 4 before the caption; a push button keeps 2 pixels of frame each side.
    const int box = ::MulDiv(12, ::GetDeviceCaps(dc, LOGPIXELSX), 96) + 1 + 4;
    for (int id : CheckBoxes) {
        const std::string caption = dialog.ControlText(id);
        EXPECT_LE(TextWidth(dc, caption), SizeOf(dialog.Control(id)).cx - box) << "\"" << caption << "\"";
    }
    for (int id : PushButtons) {
        const std::string caption = dialog.ControlText(id);
        EXPECT_LE(TextWidth(dc, caption), SizeOf(dialog.Control(id)).cx - 4) << "\"" << caption << "\"";
    }
    const std::string intro = dialog.ControlText(IDC_INTRO);
    const SIZE introBox = SizeOf(dialog.Control(IDC_INTRO));
    RECT needed = {0, 0, introBox.cx, 0};
    ::DrawTextA(dc, intro.c_str(), -1, &needed, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS);
    EXPECT_LE(needed.bottom, introBox.cy) << "the intro text runs past its static";

    return "font \"" + std::string(face) + "\" " + std::to_string(metrics.tmHeight) + " px high, base units " +
           std::to_string(baseX) + " x " + std::to_string(baseY) + ", client " + std::to_string(client.right) +
           " x " + std::to_string(client.bottom);
}

}  // namespace layout
