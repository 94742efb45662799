// The dialog's layout against its template, as the system lays it out in the
// dialog font it picks here: the client area is the template's size in the
// font's own base units, and every caption fits its control.
#pragma once

#include "Driver.h"

#include <windows.h>

#include <string>

namespace layout {

// The installer's own dialog template, created hidden in this process: its
// font is the one the system picks for the template here, and MapDialogRect
// works only on a dialog of one's own process.
class OwnCopyOfTheDialog {
public:
    OwnCopyOfTheDialog();
    ~OwnCopyOfTheDialog();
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

// Checks (with gtest's EXPECTs) the installer's open dialog against the
// template: the font is the template's 8 points at `pixelsPerInch`, within
// `heightTolerance` pixels, the client area is the template's size in the
// font's base units (the average width of the Latin letters, the font's
// height), and every caption fits. Returns the description of what it
// measured, for the log.
std::string ExpectSizedByItsFontAndEveryCaptionFits(const driver::Window& dialog, int pixelsPerInch,
                                                    int heightTolerance);

}  // namespace layout
