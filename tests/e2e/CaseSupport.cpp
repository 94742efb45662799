#include "CaseSupport.h"

#include <shlobj.h>

#include <atomic>
#include <thread>

namespace e2e {

namespace {
BOOL CALLBACK TakeFirstWindow(HWND hwnd, LPARAM found) {
    *reinterpret_cast<HWND*>(found) = hwnd;
    return FALSE;
}
}  // namespace

std::string SystemDefaultMessageBoxCaption() {
    static std::string caption;
    if (!caption.empty()) return caption;
    std::atomic<DWORD> boxThread{0};
    std::thread shower([&boxThread] {
        boxThread = ::GetCurrentThreadId();
        ::MessageBoxA(nullptr, "probe", nullptr, MB_OK);
    });
    HWND box = nullptr;
    driver::WaitUntil([&] {
        if (boxThread == 0) return false;
        ::EnumThreadWindows(boxThread, TakeFirstWindow, reinterpret_cast<LPARAM>(&box));
        return box != nullptr && ::IsWindowVisible(box);
    });
    if (box) {
        char text[256] = {};
        ::GetWindowTextA(box, text, sizeof text);
        caption = text;
        ::PostMessageA(box, WM_COMMAND, IDOK, 0);
    }
    shower.join();
    return caption;
}

std::string MyComputerDisplayName() {
    LPITEMIDLIST item = nullptr;
    if (::SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &item) != S_OK) return "My Computer";
    SHFILEINFOA info = {};
    const bool named = ::SHGetFileInfoA(reinterpret_cast<LPCSTR>(item), 0, &info, sizeof info,
                                        SHGFI_PIDL | SHGFI_DISPLAYNAME) != 0;
    ::CoTaskMemFree(item);
    return named ? info.szDisplayName : "My Computer";
}

}  // namespace e2e
