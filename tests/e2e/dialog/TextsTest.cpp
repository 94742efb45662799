// The caption and the introduction carry the plug-in's title.
#include "DialogRun.h"

namespace dialog {
namespace {

using Texts = DialogRun;

TEST_F(Texts, CaptionAndIntroCarryTheTitle) {
    const Window dialog = Start();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(DemoTitle, dialog.Caption());
    EXPECT_EQ(
        "This installer will add Demo Plugin v1.23 to the plugin directory for the players specified below.\n\n"
        "Please make sure all of the players are closed before attempting to install.",
        dialog.ControlText(IDC_INTRO));
    ASSERT_TRUE(dialog.ClickButton(IDCANCEL));
    ExpectEndsQuietly(dialog);
}

}  // namespace
}  // namespace dialog
