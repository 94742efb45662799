// A failure in the second row: one error box, the first row installed, the
// third not attempted, the dialog as before; Install again repeats all rows.
#include "DialogRun.h"

namespace dialog {
namespace {

enum class Break { NoExecutable, PluginFileIsAFolder };
struct FailureCase {
    const char* name;
    Break how;
    const char* message;
};
std::ostream& operator<<(std::ostream& out, const FailureCase& c) { return out << c.name; }

class SecondRowFails : public DialogRun, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(SecondRowFails, ShowsOneErrorAndKeepsTheDialog) {
    const FailureCase& c = GetParam();
    AddAllPlayers();
    const bool win9x = driver::RunsAs9x("");
    const std::string blocker = PluginFile(1, win9x);
    switch (c.how) {
        case Break::NoExecutable: ASSERT_TRUE(::DeleteFileA((PlayerDir(1) + "\\studio.exe").c_str())); break;
        case Break::PluginFileIsAFolder: ASSERT_TRUE(::CreateDirectoryA(blocker.c_str(), nullptr)); break;
    }
    const Window dialog = Start();
    ASSERT_TRUE(dialog);
    const DialogState before = StateOf(dialog);

    ASSERT_TRUE(dialog.ClickButton(IDOK));
    const Window box = TakeMessageBox(dialog);
    ASSERT_TRUE(box);
    EXPECT_EQ("Error", box.Caption());
    EXPECT_EQ(ForNaming(c.message, win9x), box.MessageText());
    EXPECT_EQ(BoxIcon::Error, box.MessageIcon());
    Shot("error");
    ASSERT_TRUE(box.ClickButton(IDOK));
    ASSERT_TRUE(box.WaitUntilGone());
    ExpectDialogAlone(dialog);
    EXPECT_EQ(before, StateOf(dialog));
    ExpectInstalled(0, win9x);
    EXPECT_FALSE(Exists(PluginFile(2, win9x))) << "rows after the failure are not attempted";

    // Mend the second player and mark the first copy: the second Install
    // (from the keyboard, once the focus is back) must write every row again.
    switch (c.how) {
        case Break::NoExecutable: ASSERT_TRUE(MakeFile(PlayerDir(1) + "\\studio.exe", "player")); break;
        case Break::PluginFileIsAFolder: ASSERT_TRUE(::RemoveDirectoryA(blocker.c_str())); break;
    }
    ASSERT_TRUE(MakeFile(PluginFile(0, win9x), "to be rewritten"));
    ASSERT_TRUE(dialog.PressKey(VK_RETURN)) << "the focus never came back to the dialog";
    ExpectSuccessAndEnd(dialog);
    for (int row = 0; row < PlayerCount; ++row) ExpectInstalled(row, win9x);
}

const FailureCase FailureCases[] = {
    {"no-executable", Break::NoExecutable,
     "Unable to find Winamp 3 in the directory C:\\e2e-dialog\\Winamp3.\n\n"
     "Please make sure the installation directory is correct and try again."},
    {"unwritable", Break::PluginFileIsAFolder,
     "Unable to write cnv_demo.wac to the directory C:\\e2e-dialog\\Winamp3\\Wacs.\n\n"
     "Please close the player if necessary, make sure the installation directory is correct, and try again."},
};
INSTANTIATE_TEST_SUITE_P(Dialog, SecondRowFails, ::testing::ValuesIn(FailureCases),
                         e2e::CaseName<FailureCase>);

}  // namespace
}  // namespace dialog
