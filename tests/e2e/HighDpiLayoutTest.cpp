// The dialog at a display scale above 100 %, as most laptops run: the
// prefix's LogPixels is HIGH_DPI (run-high-dpi-test.sh sets it, in a prefix
// of its own). The installer says in its manifest that it is DPI-aware, so
// it is told the system's DPI and lays its dialog out in its font at that
// size, instead of being drawn at 96 DPI and stretched by the system.
#include "CaseSupport.h"
#include "DialogLayout.h"
#include "Driver.h"
#include "InstallerStart.h"
#include "probe/ManifestProbeClient.h"
#include "ui/resource.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using driver::Window;

const std::string BuildDir = E2E_BUILD_DIR;

int EnvironmentNumber(const char* name) {
    char text[16] = {};
    const DWORD length = ::GetEnvironmentVariableA(name, text, sizeof text);
    return length > 0 && length < sizeof text ? std::atoi(text) : 0;
}

std::string EnvironmentText(const char* name) {
    char text[MAX_PATH] = {};
    const DWORD length = ::GetEnvironmentVariableA(name, text, sizeof text);
    return length < sizeof text ? std::string(text, length) : std::string();
}

class HighDpi : public ::testing::Test {
protected:
    void SetUp() override {
        // This side measures in real pixels too (Windows would otherwise
        // scale what it reads of a DPI-aware window).
        ::SetProcessDPIAware();
        m_dpi = EnvironmentNumber("HIGH_DPI");
        ASSERT_GT(m_dpi, 96) << "HIGH_DPI=N is not set (run-high-dpi-test.sh sets it)";
        HDC screen = ::GetDC(nullptr);
        const int seen = ::GetDeviceCaps(screen, LOGPIXELSY);
        ::ReleaseDC(nullptr, screen);
        ASSERT_EQ(m_dpi, seen) << "wine did not take up the prefix's LogPixels";

        ASSERT_TRUE(m_installer.MakeDemoCopy());
        m_dialog = m_installer.StartDialog("win10");
        ASSERT_TRUE(m_dialog);
    }
    void TearDown() override {
        if (m_dialog && m_dialog.ClickButton(IDCANCEL)) {
            DWORD exitCode = 0;
            EXPECT_TRUE(m_installer.Process().WaitForExit(exitCode)) << "the installer did not end after Cancel";
        }
    }

    int m_dpi = 0;
    e2e::InstallerStart m_installer{BuildDir, e2e::InstallerCopyFolder() + "\\high-dpi.exe"};
    Window m_dialog;
};

// Inside the installer: the dialog is told the system's DPI, not 96.
TEST_F(HighDpi, InstallerIsToldTheSystemsDpi) {
    ManifestProbeAnswer seen{};
    std::string error;
    ASSERT_TRUE(AskManifestProbe(m_dialog, IDC_CHECK_WINAMP2, seen, error)) << error;
    EXPECT_STREQ("true", seen.dpiAwareSetting);
    EXPECT_EQ(m_dpi, seen.logPixelsY);
}

TEST_F(HighDpi, DialogIsSizedByItsFontAndEveryCaptionFits) {
    // 8 points is 16 pixels at 144 DPI; at 192 it is 21 1/3, and a face may
    // round its cell either way (IPA P Gothic, the Japanese stand-in, gives 20).
    const int heightTolerance = (8 * m_dpi) % 72 == 0 ? 0 : 1;
    const std::string measured = layout::ExpectSizedByItsFontAndEveryCaptionFits(m_dialog, m_dpi, heightTolerance);
    std::printf("%d dpi: %s\n", m_dpi, measured.c_str());

    // For a look by eye: the whole screen with the dialog on it.
    const std::string shots = EnvironmentText("HIGH_DPI_SHOTS");
    if (!shots.empty()) {
        ASSERT_TRUE(m_dialog.Repaint());
        EXPECT_TRUE(driver::SaveScreenshot(shots + "\\dialog-" + std::to_string(m_dpi) + "dpi.bmp"));
    }
}

}  // namespace
