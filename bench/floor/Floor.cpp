// The floor: the least a Windows program can do to show a dialog with three
// edit fields. No framework, no strings, no state; it ends on OK or Cancel.
#include <windows.h>

#include "FloorResource.h"

namespace {

INT_PTR CALLBACK FloorProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            ::SetDlgItemTextA(dialog, IDC_FLOOR_EDIT1, "C:\\Program Files\\Winamp");
            ::SetDlgItemTextA(dialog, IDC_FLOOR_EDIT2, "C:\\Program Files\\Winamp3");
            ::SetDlgItemTextA(dialog, IDC_FLOOR_EDIT3, "C:\\Program Files\\XMPlay");
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
                ::EndDialog(dialog, LOWORD(wParam));
                return TRUE;
            }
            return FALSE;
        case WM_CLOSE:
            ::EndDialog(dialog, IDCANCEL);
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    return static_cast<int>(::DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_FLOOR), nullptr, FloorProc, 0));
}
