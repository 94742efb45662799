// The dialog opens centred on the work area, wherever the work area starts.
//
// With a taskbar at the top or the left, the system's dialog manager moves a
// dialog whose template says 0,0 into the work area before the program sees
// it, so a dialog still "at 0,0" is no sign of a dialog nobody placed.
// run-centring-test.sh runs this program once per work area, on the X root
// (wine's virtual desktop always has its work area at 0,0), with the root's
// _NET_WORKAREA set to CENTRING_WORK_AREA ("x,y,width,height").
#include "CaseSupport.h"
#include "Driver.h"
#include "InstallerStart.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

using driver::Window;

const std::string BuildDir = E2E_BUILD_DIR;

// The work area the script has given the X root.
bool WorkAreaFromEnvironment(RECT& area) {
    char text[64] = {};
    const DWORD length = ::GetEnvironmentVariableA("CENTRING_WORK_AREA", text, sizeof text);
    int x = 0, y = 0, width = 0, height = 0;
    if (length == 0 || length >= sizeof text || std::sscanf(text, "%d,%d,%d,%d", &x, &y, &width, &height) != 4)
        return false;
    area = {x, y, x + width, y + height};
    return true;
}

std::string Describe(const RECT& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

TEST(Centring, DialogOpensCentredOnTheWorkArea) {
    RECT area{};
    ASSERT_TRUE(WorkAreaFromEnvironment(area)) << "CENTRING_WORK_AREA=x,y,width,height is not set";
    RECT seen{};
    ASSERT_TRUE(::SystemParametersInfoA(SPI_GETWORKAREA, 0, &seen, 0));
    ASSERT_TRUE(::EqualRect(&area, &seen)) << "wine did not take up the work area " << Describe(area)
                                           << " (it reports " << Describe(seen)
                                           << "); is a virtual desktop in use?";

    e2e::InstallerStart installer(BuildDir, e2e::InstallerCopyFolder() + "\\centring.exe");
    ASSERT_TRUE(installer.MakeDemoCopy());
    const Window dialog = installer.StartDialog();
    ASSERT_TRUE(dialog);

    RECT placed{};
    ASSERT_TRUE(::GetWindowRect(dialog.Handle(), &placed));
    const int slack = 2;  // halving odd sizes, on both sides
    EXPECT_NEAR((area.left + area.right) / 2, (placed.left + placed.right) / 2, slack)
        << "the dialog at " << Describe(placed) << " on the work area " << Describe(area);
    EXPECT_NEAR((area.top + area.bottom) / 2, (placed.top + placed.bottom) / 2, slack)
        << "the dialog at " << Describe(placed) << " on the work area " << Describe(area);

    ASSERT_TRUE(dialog.ClickButton(IDCANCEL));
    DWORD exitCode = 1;
    EXPECT_TRUE(installer.Process().WaitForExit(exitCode, driver::Milliseconds(15000)));
    EXPECT_EQ(0u, exitCode);
}

}  // namespace
