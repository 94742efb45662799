// Leaving without installing, every way out of the dialog: nothing written,
// nothing shown, and the program ends cleanly.
#include "DialogRun.h"

namespace dialog {
namespace {

enum class Leave { CancelButton, EscapeKey, CloseBox };
struct LeaveCase {
    const char* name;
    Leave how;
    bool players;  // every player found and ticked, an earlier copy in each; else none found
};
std::ostream& operator<<(std::ostream& out, const LeaveCase& c) { return out << c.name; }

class LeaveWithout : public DialogRun, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(LeaveWithout, WritesNothingAndShowsNothing) {
    const LeaveCase& c = GetParam();
    if (c.players) {
        AddAllPlayers();
        for (int row = 0; row < PlayerCount; ++row) ASSERT_TRUE(MakeFile(PluginFile(row, true), "an earlier copy"));
    }
    const TreeEntries before = ListTree(Root);

    const Window dialog = Start();
    ASSERT_TRUE(dialog);
    switch (c.how) {
        case Leave::CancelButton: ASSERT_TRUE(dialog.ClickButton(IDCANCEL)); break;
        case Leave::EscapeKey: ASSERT_TRUE(dialog.PressKey(VK_ESCAPE)) << "the focus never reached the dialog"; break;
        case Leave::CloseBox: dialog.PressCloseBox(); break;
    }
    ExpectEndsQuietly(dialog);
    EXPECT_TRUE(before == ListTree(Root)) << "files below " << Root << " changed";
}

const LeaveCase LeaveCases[] = {
    {"cancel", Leave::CancelButton, true},
    {"escape", Leave::EscapeKey, true},
    {"close_box", Leave::CloseBox, true},
    // Nothing ticked and Install disabled: the other ways out still work.
    {"escape_no_players", Leave::EscapeKey, false},
    {"close_box_no_players", Leave::CloseBox, false},
};
INSTANTIATE_TEST_SUITE_P(Dialog, LeaveWithout, ::testing::ValuesIn(LeaveCases),
                         e2e::CaseName<LeaveCase>);

}  // namespace
}  // namespace dialog
