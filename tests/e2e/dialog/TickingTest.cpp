// Ticking and clearing: enabled states follow, texts stay.
#include "DialogRun.h"

namespace dialog {
namespace {

using Ticking = DialogRun;

TEST_F(Ticking, EnablesRowsAndInstallAndKeepsTexts) {
    const Window dialog = Start();
    ASSERT_TRUE(dialog);
    DialogState expected = StateOf(dialog);
    for (const RowState& row : expected.rows) ASSERT_EQ(BST_UNCHECKED, row.check);
    EXPECT_FALSE(expected.installEnabled);
    EXPECT_TRUE(expected.cancelEnabled);

    // Each step: click a row's box, then the whole dialog must read as expected.
    const std::string typed = "D:\\typed by hand\\";
    auto tick = [&](int row, bool on) {
        ASSERT_TRUE(dialog.ClickCheckBox(PlayerTable[row].checkId));
        RowState& r = expected.rows[row];
        r.check = on ? BST_CHECKED : BST_UNCHECKED;
        r.editEnabled = r.browseEnabled = on;
        expected.installEnabled = false;
        for (const RowState& any : expected.rows) expected.installEnabled |= any.check == BST_CHECKED;
        EXPECT_EQ(expected, StateOf(dialog)) << "after " << (on ? "ticking" : "clearing") << " row " << row;
    };
    tick(1, true);
    Shot("one-ticked");
    ASSERT_TRUE(dialog.SetControlText(PlayerTable[PlayerWinamp3].editId, typed));
    expected.rows[1].text = typed;
    tick(2, true);
    tick(1, false);
    tick(0, true);
    tick(2, false);
    tick(0, false);  // the last one: Install off again
    tick(1, true);   // the typed text is still there
    EXPECT_EQ(typed, dialog.ControlText(PlayerTable[PlayerWinamp3].editId));

    ASSERT_TRUE(dialog.ClickButton(IDCANCEL));
    ExpectEndsQuietly(dialog);
}

}  // namespace
}  // namespace dialog
