#include "FolderPicker.h"

#include <shlobj.h>

namespace {
constexpr std::size_t PathRoom = 260;
}

int CALLBACK BrowseForDirectoryCallback(HWND browser, UINT message, LPARAM argument, LPARAM lpData) {
    (void)argument;
    if (message == BFFM_INITIALIZED) ::SendMessageA(browser, BFFM_SETSELECTIONA, TRUE, lpData);
    return 0;
}

bool BrowseForDirectory(HWND owner, const char* title, CString& path) {
    IMalloc* allocator = nullptr;
    if (::SHGetMalloc(&allocator) != S_OK) return false;

    CString start(path);
    char* startBuffer = start.GetBuffer(PathRoom);
    char* pathBuffer = path.GetBuffer(PathRoom);

    BROWSEINFOA browse;
    ::ZeroMemory(&browse, sizeof browse);
    browse.hwndOwner = owner;
    browse.pidlRoot = nullptr;
    browse.pszDisplayName = pathBuffer;
    browse.lpszTitle = title;
    browse.ulFlags = 0;
    browse.lpfn = BrowseForDirectoryCallback;
    browse.lParam = reinterpret_cast<LPARAM>(startBuffer);

    bool result = false;
    if (LPITEMIDLIST item = ::SHBrowseForFolderA(&browse)) {
        result = ::SHGetPathFromIDListA(item, pathBuffer) != FALSE;
        allocator->Free(item);
    }
    allocator->Release();

    start.ReleaseBuffer();
    path.ReleaseBuffer();
    return result;
}
