// Start-up prober: starts each program in turn, polls every millisecond for a
// visible top-level window of that process that shows at least three edit
// fields, and records the time from process creation to that moment. With
// the dialog open it reads the process's memory counters, then closes the
// window and waits for the process to end.
//
//   prober ROUNDS WARMUP LABEL=PROGRAM [LABEL=PROGRAM ...]
//
// The programs run in the order given, once per round (A B C A B C ...), so
// each round holds one sample of every program taken moments apart. Warm-up
// rounds are run first and not reported. Output, one line per sample:
//
//   sample ROUND LABEL MILLISECONDS PRIVATE_BYTES WORKING_SET EXIT_CODE PRIVATE_USAGE
//
// PRIVATE_BYTES is the committed private memory of the process, summed over
// its address space with VirtualQueryEx: what Windows counts as private bytes.
// PRIVATE_USAGE is GetProcessMemoryInfo's own figure, which wine leaves at 0
// for another process; WORKING_SET comes from there too.
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr DWORD WindowTimeoutMs = 20000;
constexpr DWORD ExitTimeoutMs = 20000;
constexpr DWORD SettleMs = 100;  // lets the dialog finish painting before memory is read
constexpr int EditFieldsWanted = 3;

struct Search {
    DWORD processId;
    HWND found;
};

BOOL CALLBACK CountEdit(HWND window, LPARAM param) {
    char className[16];
    if (::GetClassNameA(window, className, sizeof className) && ::lstrcmpiA(className, "Edit") == 0 &&
        ::IsWindowVisible(window))
        ++*reinterpret_cast<int*>(param);
    return TRUE;
}

BOOL CALLBACK FindDialog(HWND window, LPARAM param) {
    Search& search = *reinterpret_cast<Search*>(param);
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    if (owner != search.processId || !::IsWindowVisible(window)) return TRUE;
    int edits = 0;
    ::EnumChildWindows(window, CountEdit, reinterpret_cast<LPARAM>(&edits));  // all descendants
    if (edits < EditFieldsWanted) return TRUE;
    search.found = window;
    return FALSE;
}

SIZE_T CommittedPrivateBytes(HANDLE process) {
    SIZE_T total = 0;
    MEMORY_BASIC_INFORMATION region;
    for (const char* address = nullptr;
         ::VirtualQueryEx(process, address, &region, sizeof region) == sizeof region;
         address = static_cast<const char*>(region.BaseAddress) + region.RegionSize) {
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) total += region.RegionSize;
        if (region.RegionSize == 0) break;
    }
    return total;
}

double Milliseconds(LARGE_INTEGER from, LARGE_INTEGER to, LARGE_INTEGER frequency) {
    return static_cast<double>(to.QuadPart - from.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

// One start, measurement and close. False when the program did not show its
// dialog or did not end.
struct Probe {
    double startMs = 0;
    SIZE_T privateBytes = 0, workingSet = 0, privateUsage = 0;
    DWORD exitCode = 0;
};

bool ProbeOnce(const char* program, Probe& probe) {
    char commandLine[MAX_PATH + 3];
    std::snprintf(commandLine, sizeof commandLine, "\"%s\"", program);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    LARGE_INTEGER frequency, started, visible;
    ::QueryPerformanceFrequency(&frequency);
    ::QueryPerformanceCounter(&started);
    if (!::CreateProcessA(nullptr, commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        std::fprintf(stderr, "prober: cannot start %s (error %lu)\n", program, ::GetLastError());
        return false;
    }
    ::CloseHandle(process.hThread);

    Search search = {process.dwProcessId, nullptr};
    for (;;) {
        ::EnumWindows(FindDialog, reinterpret_cast<LPARAM>(&search));
        ::QueryPerformanceCounter(&visible);
        if (search.found) break;
        if (Milliseconds(started, visible, frequency) > WindowTimeoutMs ||
            ::WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0) {
            std::fprintf(stderr, "prober: %s showed no dialog\n", program);
            ::TerminateProcess(process.hProcess, 1);
            ::CloseHandle(process.hProcess);
            return false;
        }
        ::Sleep(1);
    }
    probe.startMs = Milliseconds(started, visible, frequency);

    ::Sleep(SettleMs);
    PROCESS_MEMORY_COUNTERS_EX memory = {};
    memory.cb = sizeof memory;
    if (::GetProcessMemoryInfo(process.hProcess, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory), sizeof memory)) {
        probe.privateUsage = memory.PrivateUsage;
        probe.workingSet = memory.WorkingSetSize;
    }
    probe.privateBytes = CommittedPrivateBytes(process.hProcess);

    ::PostMessageA(search.found, WM_CLOSE, 0, 0);
    if (::WaitForSingleObject(process.hProcess, ExitTimeoutMs) != WAIT_OBJECT_0) {
        std::fprintf(stderr, "prober: %s did not end after WM_CLOSE\n", program);
        ::TerminateProcess(process.hProcess, 1);
        ::CloseHandle(process.hProcess);
        return false;
    }
    ::GetExitCodeProcess(process.hProcess, &probe.exitCode);
    ::CloseHandle(process.hProcess);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: prober ROUNDS WARMUP LABEL=PROGRAM [LABEL=PROGRAM ...]\n");
        return 2;
    }
    const int rounds = std::atoi(argv[1]);
    const int warmup = std::atoi(argv[2]);
    ::timeBeginPeriod(1);  // Sleep(1) really sleeps about a millisecond
    int failures = 0;
    for (int round = -warmup; round < rounds; ++round) {
        for (int i = 3; i < argc; ++i) {
            const char* label = argv[i];
            const char* equals = std::strchr(label, '=');
            if (!equals) return 2;
            Probe probe;
            if (!ProbeOnce(equals + 1, probe)) {
                ++failures;
                continue;
            }
            if (round < 0) continue;
            std::printf("sample %d %.*s %.3f %lu %lu %lu %lu\n", round, static_cast<int>(equals - label), label,
                        probe.startMs, static_cast<unsigned long>(probe.privateBytes),
                        static_cast<unsigned long>(probe.workingSet), static_cast<unsigned long>(probe.exitCode),
                        static_cast<unsigned long>(probe.privateUsage));
            std::fflush(stdout);
        }
    }
    ::timeEndPeriod(1);
    return failures ? 1 : 0;
}
