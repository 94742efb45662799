// The installer's start-up, end to end: the real installer.exe, its slots
// filled (or not) in a copy, run under wine as its own process, and watched
// and answered only through its windows.
#include "CaseSupport.h"
#include "Driver.h"
#include "InstallerStart.h"
#include "InstallerVariant.h"
#include "payload/PayloadSlot.h"
#include "ui/resource.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cctype>
#include <map>
#include <string>
#include <vector>

namespace {

using driver::BoxIcon;
using e2e::Describe;
using driver::Window;
using driver::WindowKind;

// The Windows build tree as wine sees it (drive Z: is the Unix root).
const std::string BuildDir = E2E_BUILD_DIR;

const char NotPrepared[] = "Installer not prepared";
const char VersionInfoFailed[] = "Version info failed";
const char OriginalFilenameFailed[] = "Original filename failed";
const char UnsupportedOs[] =
    "Unable to install - incorrect OS version detected.\n\n"
    "This plugin requires Windows 98, Windows NT 4, or higher.";
const char DemoTitle[] = "Demo Plugin v1.23";

// What goes into one slot: an image from the build tree (null: the slot stays
// as built, unprepared), and the length to store (negative: the image's size).
struct SlotContent {
    const char* image;
    long long length;
};
const SlotContent Unprepared = {nullptr, -1};
SlotContent Demo(const char* image) { return {image, -1}; }
const char NtDemo[] = "fixtures/nt/in_demo.dll";
const char Win9xDemo[] = "fixtures/9x/in_demo.dll";

struct StartupCase {
    const char* name;     // names the installer copy, and so wine's per-program settings
    SlotContent nt;
    SlotContent x9;
    const char* version;  // wine's Windows version for the run; "" for the prefix's default
    const char* expected; // the refusal's text, or the dialog's caption
};

std::ostream& operator<<(std::ostream& out, const StartupCase& c) { return out << c.name; }

class InstallerRun : public ::testing::TestWithParam<StartupCase> {
protected:
    bool Fill(const SlotContent& content, SlotFill& fill) {
        if (!content.image) {
            fill = SlotFill::Unprepared();
            return true;
        }
        std::vector<std::uint8_t>& bytes = images_[content.image];
        if (bytes.empty() && !ReadWholeFile(BuildDir + "/" + content.image, bytes)) {
            ADD_FAILURE() << "missing fixture " << BuildDir << "/" << content.image;
            return false;
        }
        fill = SlotFill::Image(bytes);
        if (content.length >= 0) fill = fill.WithLength(static_cast<std::uint32_t>(content.length));
        return true;
    }

    // Starts the case's installer with its Windows version and waits for its
    // first window, which must be the only one.
    Window StartAndTakeOnlyWindow() {
        const StartupCase& c = GetParam();
        SlotFill nt, x9;
        if (!Fill(c.nt, nt) || !Fill(c.x9, x9) || !installer_.MakeCopy(nt, x9)) return Window();
        const std::vector<Window> windows = installer_.StartAndWait(c.version);
        EXPECT_EQ(1u, windows.size()) << "visible windows:" << Describe(windows);
        return windows.empty() ? Window() : windows.front();
    }

    // After its window is gone the program must end on its own, cleanly,
    // without showing anything else.
    void ExpectEndsQuietly(const Window& closed) {
        EXPECT_TRUE(closed.WaitUntilGone()) << "the window stayed open";
        DWORD exitCode = 0;
        ASSERT_TRUE(installer_.Process().WaitForExit(exitCode)) << "the installer did not end";
        EXPECT_FALSE(driver::IsExceptionCode(exitCode)) << "crashed with 0x" << std::hex << exitCode;
        EXPECT_EQ(0u, exitCode);
        for (const std::string& w : installer_.Process().WindowsSeenWhileWaiting())
            ADD_FAILURE() << "then showed " << w;
    }

    e2e::InstallerStart installer_{BuildDir, e2e::InstallerCopyFolder() + "\\startup-" + GetParam().name + ".exe"};

private:
    std::map<std::string, std::vector<std::uint8_t>> images_;
};

// ---- Refusals: one message box, no owner, caption "Error", error icon ------

using Refusal = InstallerRun;

TEST_P(Refusal, ShowsOneErrorBoxAndEndsAfterOk) {
    const StartupCase& c = GetParam();
    const Window box = StartAndTakeOnlyWindow();
    ASSERT_TRUE(box);
    EXPECT_EQ(WindowKind::MessageBox, box.Kind());
    EXPECT_EQ(e2e::SystemDefaultMessageBoxCaption(), box.Caption()) << "the system's default caption";
    EXPECT_EQ(c.expected, box.MessageText());
    EXPECT_EQ(BoxIcon::Error, box.MessageIcon());
    EXPECT_EQ(nullptr, box.Owner());
    EXPECT_EQ(1u, installer_.Process().VisibleWindows().size()) << Describe(installer_.Process().VisibleWindows());
    ASSERT_TRUE(box.ClickButton(IDOK));
    ExpectEndsQuietly(box);
}

const StartupCase RefusalCases[] = {
    // Both slots must be prepared whatever the system, the unused one too.
    {"both-unprepared", Unprepared, Unprepared, "", NotPrepared},
    {"nt-only", Demo(NtDemo), Unprepared, "winxp", NotPrepared},
    {"9x-only", Unprepared, Demo(Win9xDemo), "win98", NotPrepared},
    {"nt-only-on-10", Demo(NtDemo), Unprepared, "win10", NotPrepared},
    // A length the area cannot hold breaks the slot; it is not capped.
    {"nt-oversized", {NtDemo, PayloadCapacity + 1LL}, Demo(Win9xDemo), "", NotPrepared},
    {"9x-oversized", Demo(NtDemo), {Win9xDemo, 0xFFFFFFFFLL}, "win98", NotPrepared},
    // The slots are checked before the system: no OS message for an empty installer.
    {"unprepared-on-95", Unprepared, Unprepared, "win95", NotPrepared},
    // The identity comes from the NT image, also on 9x.
    {"no-original-name", Demo("fixtures/e2e/no-original-name.dll"), Demo(Win9xDemo), "", VersionInfoFailed},
    {"no-original-name-on-98", Demo("fixtures/e2e/no-original-name.dll"), Demo(Win9xDemo), "win98",
     VersionInfoFailed},
    {"original-key-case", Demo("fixtures/e2e/original-key-case.dll"), Demo(Win9xDemo), "", VersionInfoFailed},
    // An empty NT image has no version resource at all.
    {"nt-length-zero", {NtDemo, 0}, Demo(Win9xDemo), "", VersionInfoFailed},
    // A missing field is reported before the file name is looked at.
    {"no-product-bad-name", Demo("fixtures/e2e/no-product-bad-name.dll"), Demo(Win9xDemo), "", VersionInfoFailed},
    {"bad-prefix", Demo("fixtures/e2e/bad-prefix.dll"), Demo(Win9xDemo), "", OriginalFilenameFailed},
    {"bad-suffix", Demo("fixtures/e2e/bad-suffix.dll"), Demo(Win9xDemo), "winme", OriginalFilenameFailed},
    // A base name that would leave the plug-in folder, on both families.
    {"name-backslash", Demo("fixtures/e2e/name-backslash.dll"), Demo(Win9xDemo), "", OriginalFilenameFailed},
    {"name-slash-on-98", Demo("fixtures/e2e/name-slash.dll"), Demo(Win9xDemo), "win98", OriginalFilenameFailed},
    // The plug-in is checked before the system.
    {"bad-prefix-on-95", Demo("fixtures/e2e/bad-prefix.dll"), Demo(Win9xDemo), "win95", OriginalFilenameFailed},
    {"windows-95", Demo(NtDemo), Demo(Win9xDemo), "win95", UnsupportedOs},
};
INSTANTIATE_TEST_SUITE_P(Startup, Refusal, ::testing::ValuesIn(RefusalCases), e2e::CaseName<StartupCase>);

// ---- Accepted: the dialog, captioned with the display title ----------------

using Accepted = InstallerRun;

TEST_P(Accepted, ShowsTheDialogAndCancelEndsTheProgram) {
    const StartupCase& c = GetParam();
    const Window dialog = StartAndTakeOnlyWindow();
    ASSERT_TRUE(dialog);
    ASSERT_EQ(WindowKind::Dialog, dialog.Kind()) << "caption \"" << dialog.Caption() << "\", text \""
                                                 << driver::Escaped(dialog.MessageText()) << "\"";
    EXPECT_EQ(c.expected, dialog.Caption());
    EXPECT_EQ(nullptr, dialog.Owner());
    ASSERT_TRUE(dialog.ClickButton(IDCANCEL));
    ExpectEndsQuietly(dialog);
}

const StartupCase AcceptedCases[] = {
    {"default", Demo(NtDemo), Demo(Win9xDemo), "", DemoTitle},
    {"win98", Demo(NtDemo), Demo(Win9xDemo), "win98", DemoTitle},
    {"winme", Demo(NtDemo), Demo(Win9xDemo), "winme", DemoTitle},
    {"nt40", Demo(NtDemo), Demo(Win9xDemo), "nt40", DemoTitle},
    {"winxp", Demo(NtDemo), Demo(Win9xDemo), "winxp", DemoTitle},
    {"win10", Demo(NtDemo), Demo(Win9xDemo), "win10", DemoTitle},
    // The file-name rule ignores case.
    {"capital-name", Demo("fixtures/e2e/capital-name.dll"), Demo(Win9xDemo), "", DemoTitle},
    // Nothing of the 9x image is read at start-up, not even on 9x.
    {"9x-image-unread-on-98", Demo(NtDemo), Demo("fixtures/e2e/bad-prefix.dll"), "win98", DemoTitle},
    {"9x-length-zero-on-98", Demo(NtDemo), {Win9xDemo, 0}, "win98", DemoTitle},
};
INSTANTIATE_TEST_SUITE_P(Startup, Accepted, ::testing::ValuesIn(AcceptedCases), e2e::CaseName<StartupCase>);

}  // namespace
