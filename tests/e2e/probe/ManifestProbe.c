/* Loaded into the installer by a message hook (as IconProbe.c is) to report
 * from inside the running process what the system made of its manifest: the
 * DPI awareness of the process and of its dialog, the assemblies, run level
 * and supported systems of its activation context, the window settings
 * user32 reads from it, the version the system reports, and which module
 * draws the controls. The test posts the registered message
 * MANIFEST_PROBE_MESSAGE to the dialog, with a control's id in wParam; the
 * hook answers into the named mapping MANIFEST_PROBE_ANSWER. */
#include "ManifestProbe.h"

#include <stdio.h>

__declspec(dllexport) LRESULT CALLBACK ManifestProbeHook(int code, WPARAM wParam, LPARAM lParam);

typedef BOOL(WINAPI* IsProcessDpiAwareFn)(void);
typedef BOOL(WINAPI* GetProcessDpiAwarenessInternalFn)(HANDLE, int*);
typedef HANDLE(WINAPI* GetWindowDpiAwarenessContextFn)(HWND);
typedef int(WINAPI* GetAwarenessFromDpiAwarenessContextFn)(HANDLE);
typedef BOOL(WINAPI* QueryActCtxSettingsWFn)(DWORD, HANDLE, const WCHAR*, const WCHAR*, WCHAR*, SIZE_T, SIZE_T*);

/* Looked up, not imported: the DPI functions came with Vista and 8.1. */
static void ReadDpi(ManifestProbeAnswer* answer, HWND dialog) {
    HMODULE user32 = GetModuleHandleA("user32.dll");
    IsProcessDpiAwareFn isAware = (IsProcessDpiAwareFn)(void*)GetProcAddress(user32, "IsProcessDPIAware");
    GetProcessDpiAwarenessInternalFn processAwareness =
        (GetProcessDpiAwarenessInternalFn)(void*)GetProcAddress(user32, "GetProcessDpiAwarenessInternal");
    GetWindowDpiAwarenessContextFn windowContext =
        (GetWindowDpiAwarenessContextFn)(void*)GetProcAddress(user32, "GetWindowDpiAwarenessContext");
    GetAwarenessFromDpiAwarenessContextFn awareness =
        (GetAwarenessFromDpiAwarenessContextFn)(void*)GetProcAddress(user32, "GetAwarenessFromDpiAwarenessContext");
    HDC screen = GetDC(dialog);
    int value = -1;
    answer->processDpiAware = isAware ? isAware() : -1;
    answer->processDpiAwareness = processAwareness && processAwareness(NULL, &value) ? value : -1;
    answer->windowDpiAwareness = windowContext && awareness ? awareness(windowContext(dialog)) : -1;
    answer->logPixelsY = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(dialog, screen);
}

static void ReadSetting(const WCHAR* ns, const WCHAR* name, char* out, size_t size) {
    QueryActCtxSettingsWFn query =
        (QueryActCtxSettingsWFn)(void*)GetProcAddress(GetModuleHandleA("kernel32.dll"), "QueryActCtxSettingsW");
    WCHAR value[64];
    if (query && query(0, NULL, ns, name, value, sizeof value / sizeof value[0], NULL))
        WideCharToMultiByte(CP_ACP, 0, value, -1, out, (int)size, NULL, NULL);
}

static void Append(char* text, size_t size, const WCHAR* line) {
    size_t used = strlen(text);
    if (used + 1 < size)
        _snprintf(text + used, size - used - 1, "%ls\n", line ? line : L"(none)");
}

/* The process's default activation context (no handle, no flags): the one
 * the loader made from the program's manifest. */
static void ReadActivationContext(ManifestProbeAnswer* answer) {
    const DWORD flags = 0;
    BYTE buffer[4096];
    SIZE_T written = 0;
    DWORD i;
    answer->runLevel = answer->uiAccess = answer->supportedOsCount = -1;

    if (QueryActCtxW(flags, NULL, NULL, RunlevelInformationInActivationContext, buffer, sizeof buffer, &written)) {
        const ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION* level = (const ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION*)buffer;
        answer->runLevel = (LONG)level->RunLevel;
        answer->uiAccess = (LONG)level->UiAccess;
    }

    /* The element's size differs between headers (later ones add a
     * MaxVersionTested), so the stride is taken from the size written. */
    if (QueryActCtxW(flags, NULL, NULL, CompatibilityInformationInActivationContext, buffer, sizeof buffer,
                     &written) &&
        written >= sizeof(DWORD)) {
        const DWORD count = *(const DWORD*)buffer;
        size_t offset = 0, stride = 0;
        if (count == 0) {
            answer->supportedOsCount = 0;
        } else if ((written - 4) % count == 0 && (written - 4) / count >= sizeof(COMPATIBILITY_CONTEXT_ELEMENT)) {
            offset = 4;
            stride = (written - 4) / count;
        } else if ((written - 8) % count == 0) {
            offset = 8;
            stride = (written - 8) / count;
        }
        if (stride) {
            answer->supportedOsCount = 0;
            for (i = 0; i < count && i < MANIFEST_PROBE_MAX_OS; ++i) {
                const COMPATIBILITY_CONTEXT_ELEMENT* element =
                    (const COMPATIBILITY_CONTEXT_ELEMENT*)(buffer + offset + i * stride);
                if (element->Type == ACTCTX_COMPATIBILITY_ELEMENT_TYPE_OS)
                    answer->supportedOs[answer->supportedOsCount++] = element->Id;
            }
        }
    }

    if (QueryActCtxW(flags, NULL, NULL, ActivationContextDetailedInformation, buffer, sizeof buffer, &written)) {
        const DWORD count = ((const ACTIVATION_CONTEXT_DETAILED_INFORMATION*)buffer)->ulAssemblyCount;
        for (i = 1; i <= count; ++i) {
            BYTE assembly[4096];
            DWORD index = i;
            if (QueryActCtxW(flags, NULL, &index, AssemblyDetailedInformationInActivationContext, assembly,
                             sizeof assembly, &written)) {
                const ACTIVATION_CONTEXT_ASSEMBLY_DETAILED_INFORMATION* info =
                    (const ACTIVATION_CONTEXT_ASSEMBLY_DETAILED_INFORMATION*)assembly;
                Append(answer->assemblies, sizeof answer->assemblies, info->lpAssemblyEncodedAssemblyIdentity);
            }
        }
    }
}

static void ReadControlProcedure(ManifestProbeAnswer* answer, HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    HMODULE module = NULL;
    /* The W call gives the procedure itself for a Unicode class, not a thunk. */
    const void* procedure = control ? (const void*)GetWindowLongPtrW(control, GWLP_WNDPROC) : NULL;
    if (procedure && GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                            GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                        (LPCSTR)procedure, &module))
        GetModuleFileNameA(module, answer->controlProcedureModule, sizeof answer->controlProcedureModule);
}

LRESULT CALLBACK ManifestProbeHook(int code, WPARAM wParam, LPARAM lParam) {
    MSG* msg = (MSG*)lParam;
    if (code == HC_ACTION && wParam == PM_REMOVE && msg->message == RegisterWindowMessageA(MANIFEST_PROBE_MESSAGE)) {
        HANDLE mapping = OpenFileMappingA(FILE_MAP_WRITE, FALSE, MANIFEST_PROBE_ANSWER);
        ManifestProbeAnswer* answer =
            mapping ? (ManifestProbeAnswer*)MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, sizeof *answer) : NULL;
        if (answer) {
            ZeroMemory(answer, sizeof *answer);
            ReadDpi(answer, msg->hwnd);
            ReadActivationContext(answer);
            ReadControlProcedure(answer, msg->hwnd, (int)msg->wParam);
            ReadSetting(L"http://schemas.microsoft.com/SMI/2005/WindowsSettings", L"dpiAware",
                        answer->dpiAwareSetting, sizeof answer->dpiAwareSetting);
            ReadSetting(L"http://schemas.microsoft.com/SMI/2016/WindowsSettings", L"dpiAwareness",
                        answer->dpiAwarenessSetting, sizeof answer->dpiAwarenessSetting);
            {
                OSVERSIONINFOA version;
                ZeroMemory(&version, sizeof version);
                version.dwOSVersionInfoSize = sizeof version;
                answer->versionMajor = answer->versionMinor = -1;
                if (GetVersionExA(&version)) {
                    answer->versionMajor = (LONG)version.dwMajorVersion;
                    answer->versionMinor = (LONG)version.dwMinorVersion;
                }
            }
            InterlockedExchange(&answer->complete, 1);
            UnmapViewOfFile(answer);
        }
        if (mapping) CloseHandle(mapping);
        msg->message = WM_NULL;
    }
    return CallNextHookEx(NULL, code, wParam, lParam);
}
