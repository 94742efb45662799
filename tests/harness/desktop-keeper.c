/* Stays on the test prefix's virtual desktop for the whole session. Wine
   closes a desktop a second after the last program on it ends: without a
   program that stays, every test program would open the desktop anew and
   ctest would wait that second for the desktop process to let go of the
   test's output. wine-session.sh starts it; the session's end stops it. */
#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show) {
    (void)previous;
    (void)commandLine;
    (void)show;
    /* A message-only window: on the desktop, never on the screen. */
    if (!CreateWindowExA(0, "STATIC", "desktop keeper", 0, 0, 0, 0, 0, HWND_MESSAGE, NULL, instance, NULL)) return 1;
    MSG message;
    while (GetMessageA(&message, NULL, 0, 0) > 0) DispatchMessageA(&message);
    return 0;
}
