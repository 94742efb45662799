// Leaving without installing: nothing written, nothing shown.
#include "DialogRun.h"

namespace dialog {
namespace {

enum class Leave { CancelButton, EscapeKey, CloseBox };
struct LeaveCase {
    const char* name;
    Leave how;
};
std::ostream& operator<<(std::ostream& out, const LeaveCase& c) { return out << c.name; }

class LeaveWithout : public DialogRun, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(LeaveWithout, WritesNothingAndShowsNothing) {
    AddAllPlayers();
    for (int row = 0; row < PlayerCount; ++row) ASSERT_TRUE(MakeFile(PluginFile(row, true), "an earlier copy"));
    const TreeEntries before = ListTree(Root);

    const Window dialog = Start();
    ASSERT_TRUE(dialog);
    switch (GetParam().how) {
        case Leave::CancelButton: ASSERT_TRUE(dialog.ClickButton(IDCANCEL)); break;
        case Leave::EscapeKey: ASSERT_TRUE(dialog.PressKey(VK_ESCAPE)); break;
        case Leave::CloseBox: dialog.PressCloseBox(); break;
    }
    ExpectEndsQuietly(dialog);
    EXPECT_TRUE(before == ListTree(Root)) << "files below " << Root << " changed";
}

const LeaveCase LeaveCases[] = {
    {"cancel", Leave::CancelButton},
    {"escape", Leave::EscapeKey},
    {"close_box", Leave::CloseBox},
};
INSTANTIATE_TEST_SUITE_P(Dialog, LeaveWithout, ::testing::ValuesIn(LeaveCases),
                         e2e::CaseName<LeaveCase>);

}  // namespace
}  // namespace dialog
