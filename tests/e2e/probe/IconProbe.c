/* Loaded into the installer by a message hook, to ask its dialog for its
 * icons from the dialog's own thread: wine does not carry WM_GETICON and
 * WM_QUERYDRAGICON between processes (their results are handles, which it
 * declines to pack). The test posts the registered message "IconProbe" to
 * the dialog; the hook answers into the named mapping "IconProbeAnswer":
 * four 32-bit words, the ICON_BIG and ICON_SMALL icons, the drag icon and
 * then 1 to say the answer is complete. */
#include <windows.h>

__declspec(dllexport) LRESULT CALLBACK IconProbeHook(int code, WPARAM wParam, LPARAM lParam);

LRESULT CALLBACK IconProbeHook(int code, WPARAM wParam, LPARAM lParam) {
    MSG* msg = (MSG*)lParam;
    if (code == HC_ACTION && wParam == PM_REMOVE && msg->message == RegisterWindowMessageA("IconProbe")) {
        HANDLE mapping = OpenFileMappingA(FILE_MAP_WRITE, FALSE, "IconProbeAnswer");
        DWORD* answer = mapping ? (DWORD*)MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 4 * sizeof(DWORD)) : NULL;
        if (answer) {
            answer[0] = (DWORD)SendMessageA(msg->hwnd, WM_GETICON, ICON_BIG, 0);
            answer[1] = (DWORD)SendMessageA(msg->hwnd, WM_GETICON, ICON_SMALL, 0);
            answer[2] = (DWORD)SendMessageA(msg->hwnd, WM_QUERYDRAGICON, 0, 0);
            InterlockedExchange((LONG*)&answer[3], 1);
            UnmapViewOfFile(answer);
        }
        if (mapping) CloseHandle(mapping);
        msg->message = WM_NULL;
    }
    return CallNextHookEx(NULL, code, wParam, lParam);
}
