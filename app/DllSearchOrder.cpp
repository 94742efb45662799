#include "DllSearchOrder.h"

#include <windows.h>

namespace {

// Both functions are newer than Windows 98 and NT 4, so they are looked up,
// not imported.
using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);
using SetDllDirectoryFunction = BOOL(WINAPI*)(LPCSTR);

template <class Function>
Function Lookup(HMODULE module, const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

}  // namespace

void RestrictDllSearchToSystemFolder() {
    HMODULE kernel = ::GetModuleHandleA("kernel32.dll");
    if (!kernel) return;
    const auto setDefault = Lookup<SetDefaultDllDirectoriesFunction>(kernel, "SetDefaultDllDirectories");
    if (setDefault && setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32)) return;
    // An empty text takes the current folder out; the program's folder stays.
    if (const auto setDirectory = Lookup<SetDllDirectoryFunction>(kernel, "SetDllDirectoryA")) setDirectory("");
}
