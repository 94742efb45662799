// A driver for the installer as a person meets it: a process and its windows.
//
// It runs inside wine next to the program it drives and uses that program
// only from outside, through its process handle and its top-level windows.
// Every wait polls against a deadline; nothing relies on a fixed sleep.
#pragma once

#include <windows.h>

#include <chrono>
#include <string>
#include <vector>

namespace driver {

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::milliseconds;

// A safety deadline: wine starts a program and shows its first window in a
// fraction of a second; a program that hangs fails its test quickly.
constexpr Milliseconds DefaultTimeout{5000};

// Polls `done` until it is true or the timeout has passed; returns its last
// value. The only sleep in the driver is the short pause between polls.
template <typename Condition>
bool WaitUntil(Condition done, Milliseconds timeout = DefaultTimeout) {
    const Clock::time_point deadline = Clock::now() + timeout;
    for (;;) {
        if (done()) return true;
        if (Clock::now() >= deadline) return false;
        ::Sleep(20);
    }
}

// ---- Wine's per-program Windows version -------------------------------------

// Sets HKCU\Software\Wine\AppDefaults\<exeFileName>\Version, which wine reads
// when that program starts. An empty version deletes the value (wine's default
// for the prefix applies). Known values: win95, win98, winme, nt40, winxp,
// win7, win10. Returns false when the registry refused.
bool SetWineWindowsVersion(const std::string& exeFileName, const std::string& version);

// Sets the version for one program for as long as the object lives.
class ScopedWineWindowsVersion {
public:
    ScopedWineWindowsVersion(std::string exeFileName, const std::string& version);
    ~ScopedWineWindowsVersion();
    ScopedWineWindowsVersion(const ScopedWineWindowsVersion&) = delete;
    ScopedWineWindowsVersion& operator=(const ScopedWineWindowsVersion&) = delete;
    bool Ok() const { return m_ok; }

private:
    std::string m_exe;
    bool m_ok;
};

// ---- Windows ----------------------------------------------------------------

enum class WindowKind { MessageBox, Dialog, Other };
const char* WindowKindName(WindowKind kind);  // "message-box", "dialog", "other"

// The icon of a message box, by which system icon it shows. It is read from
// the screen (see MessageIcon), so the box must be in view, as for a person.
enum class BoxIcon { None, Error, Warning, Information, Question, Unknown };
const char* BoxIconName(BoxIcon icon);  // "none", "error", ...

// One top-level window of the driven program, used through messages only.
class Window {
public:
    Window() = default;
    explicit Window(HWND hwnd) : m_hwnd(hwnd) {}

    HWND Handle() const { return m_hwnd; }
    explicit operator bool() const { return m_hwnd != nullptr; }
    bool Exists() const { return ::IsWindow(m_hwnd) != FALSE; }
    bool IsVisible() const { return ::IsWindowVisible(m_hwnd) != FALSE; }

    std::string ClassName() const;
    std::string Caption() const;
    HWND Owner() const { return ::GetWindow(m_hwnd, GW_OWNER); }
    WindowKind Kind() const;

    // Controls by identifier.
    HWND Control(int id) const { return ::GetDlgItem(m_hwnd, id); }
    bool HasControl(int id) const { return Control(id) != nullptr; }
    std::string ControlText(int id) const;
    int CheckState(int id) const;  // BST_UNCHECKED, BST_CHECKED, BST_INDETERMINATE; -1 when absent
    bool IsEnabled(int id) const;

    // Message boxes: the static text (line breaks as in the program, "\n"),
    // and the icon it shows: None when the icon control is hidden or empty,
    // otherwise the system icon whose picture matches the control's pixels
    // (Unknown when none does within a few seconds).
    std::string MessageText() const;
    BoxIcon MessageIcon() const;

    // Presses a button as a click would (posted, so a modal loop that the
    // click opens does not block the driver). False when there is no such
    // enabled, visible button.
    bool ClickButton(int id) const;
    // The caption's close box (WM_SYSCOMMAND SC_CLOSE, as the system sends it).
    void PressCloseBox() const;
    // Sends a key press to the control that has the keyboard focus in this
    // window. Waits first until the focus is inside the window (see
    // WaitForFocusInside); false when it never got there.
    bool PressKey(WORD virtualKey, Milliseconds timeout = DefaultTimeout) const;

    // The window that has the keyboard focus on this window's thread.
    HWND FocusedWindow() const;
    // Right after a message box closes, wine leaves the focus for a moment on
    // the box's OK button, which is already gone: keys sent then are lost.
    // Waits until the focus is on this window or one of its children.
    bool WaitForFocusInside(Milliseconds timeout = DefaultTimeout) const;

    bool WaitUntilGone(Milliseconds timeout = DefaultTimeout) const;

private:
    HWND m_hwnd = nullptr;
};

// ---- Processes --------------------------------------------------------------

// A program started by the driver. A program still running when the object
// is destroyed is terminated, so a failing test leaves nothing behind.
class Process {
public:
    Process() = default;
    ~Process();
    Process(Process&& other) noexcept;
    Process& operator=(Process&& other) noexcept;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    // Starts `exePath` (a Windows path) with its folder as working folder.
    // False with `error` set when CreateProcess fails.
    bool Start(const std::string& exePath, std::string& error);

    bool IsRunning() const;
    DWORD Id() const { return m_info.dwProcessId; }

    // Visible top-level windows of the process, in z-order.
    std::vector<Window> VisibleWindows() const;
    // Waits until the process shows at least one visible top-level window and
    // returns them all (empty on timeout or when the process ended first).
    std::vector<Window> WaitForWindows(Milliseconds timeout = DefaultTimeout) const;
    // Waits for a visible window of the process whose caption is `caption`.
    Window WaitForWindowWithCaption(const std::string& caption, Milliseconds timeout = DefaultTimeout) const;

    // Waits for the process to end; true with its exit code when it did.
    // Every visible top-level window that appears meanwhile is recorded in
    // WindowsSeenWhileWaiting (a program that should end without another
    // word must show none).
    bool WaitForExit(DWORD& exitCode, Milliseconds timeout = DefaultTimeout);
    const std::vector<std::string>& WindowsSeenWhileWaiting() const { return m_seen; }

    void Terminate();

private:
    void Close();
    PROCESS_INFORMATION m_info{};
    std::vector<std::string> m_seen;
};

// A crash under wine (no debugger in our prefixes) ends the program with its
// exception code, for example 0xC0000005; such codes have both top bits set.
inline bool IsExceptionCode(DWORD exitCode) { return (exitCode & 0xC0000000u) == 0xC0000000u; }

// Text with line breaks and tabs written as \n, \r and \t, for one-line output
// (backslashes stay single, so paths read as they are).
std::string Escaped(const std::string& text);

}  // namespace driver
