#include "ManifestProbeClient.h"

namespace {

// The probe sits beside the test programs.
std::string ProbePath() {
    char path[MAX_PATH] = {};
    const DWORD length = ::GetModuleFileNameA(nullptr, path, sizeof path);
    std::string folder(path, length < sizeof path ? length : 0);
    const std::size_t slash = folder.find_last_of("\\/");
    return (slash == std::string::npos ? std::string() : folder.substr(0, slash + 1)) + "manifest-probe.dll";
}

}  // namespace

bool AskManifestProbe(const driver::Window& dialog, int controlId, ManifestProbeAnswer& answer, std::string& error) {
    HANDLE mapping = ::CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                          sizeof(ManifestProbeAnswer), MANIFEST_PROBE_ANSWER);
    auto* shared = mapping ? static_cast<ManifestProbeAnswer*>(
                                 ::MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(ManifestProbeAnswer)))
                           : nullptr;
    HMODULE probe = shared ? ::LoadLibraryA(ProbePath().c_str()) : nullptr;
    HOOKPROC procedure =
        probe ? reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(::GetProcAddress(probe, MANIFEST_PROBE_HOOK)))
              : nullptr;
    HHOOK hook = procedure ? ::SetWindowsHookExA(WH_GETMESSAGE, procedure, probe,
                                                 ::GetWindowThreadProcessId(dialog.Handle(), nullptr))
                           : nullptr;
    bool answered = false;
    if (hook) {
        ::PostMessageA(dialog.Handle(), ::RegisterWindowMessageA(MANIFEST_PROBE_MESSAGE),
                       static_cast<WPARAM>(controlId), 0);
        answered = driver::WaitUntil([&] { return ::InterlockedCompareExchange(&shared->complete, 0, 0) == 1; });
        if (answered) answer = *shared;
        ::UnhookWindowsHookEx(hook);
    }
    if (!shared) error = "no shared memory for the answer";
    else if (!probe) error = "cannot load " + ProbePath();
    else if (!hook) error = "cannot hook the probe into the dialog's thread";
    else if (!answered) error = "the hook never ran in the installer";
    if (probe) ::FreeLibrary(probe);
    if (shared) ::UnmapViewOfFile(shared);
    if (mapping) ::CloseHandle(mapping);
    return answered;
}
