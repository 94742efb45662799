// Opening: texts, ticks and enabled states from discovery.
#include "DialogRun.h"

namespace dialog {
namespace {

// How one row is set up before the dialog opens.
enum class Setup { None, Registry, RegistryMissing, Default };

struct OpeningCase {
    const char* name;
    Setup rows[PlayerCount];
};
std::ostream& operator<<(std::ostream& out, const OpeningCase& c) { return out << c.name; }

class Opening : public DialogRun, public ::testing::WithParamInterface<OpeningCase> {};

TEST_P(Opening, TicksExactlyThePlayersFound) {
    const OpeningCase& c = GetParam();
    DialogState expected{};
    bool any = false;
    for (int row = 0; row < PlayerCount; ++row) {
        std::string text;
        bool present = false;
        const std::string registered = PlayerDir(row) + "\\";
        switch (c.rows[row]) {
            case Setup::None: text = ProgramFiles + "\\" + PlayerFolders[row]; break;
            case Setup::Registry:
                MakePlayer(row, PlayerDir(row));
                present = true;
                text = registered;
                break;
            case Setup::RegistryMissing: text = registered; break;
            case Setup::Default:
                MakePlayer(row, ProgramFiles + "\\" + PlayerFolders[row]);
                present = true;
                text = ProgramFiles + "\\" + PlayerFolders[row];
                break;
        }
        if (c.rows[row] == Setup::Registry || c.rows[row] == Setup::RegistryMissing)
            SetRegistry(row, row == PlayerXMPlay ? PlayerDir(row) + "\\xmplay.exe,1"
                                                 : "\"" + PlayerDir(row) + "\\uninstall.exe\"");
        expected.rows[row] = {present ? BST_CHECKED : BST_UNCHECKED, text, present, present};
        any |= present;
    }
    expected.installEnabled = any;
    expected.cancelEnabled = true;

    const Window dialog = Start();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(expected, StateOf(dialog));
    Shot("open");
    ASSERT_TRUE(dialog.ClickButton(IDCANCEL));
    ExpectEndsQuietly(dialog);
}

const OpeningCase OpeningCases[] = {
    {"all-registered", {Setup::Registry, Setup::Registry, Setup::Registry}},
    {"none-found", {Setup::None, Setup::None, Setup::None}},
    // A registry entry whose folder is gone leaves its text but no tick.
    {"mixed", {Setup::RegistryMissing, Setup::Default, Setup::Registry}},
    {"defaults-exist", {Setup::Default, Setup::Default, Setup::None}},
};
INSTANTIATE_TEST_SUITE_P(Dialog, Opening, ::testing::ValuesIn(OpeningCases),
                         e2e::CaseName<OpeningCase>);

}  // namespace
}  // namespace dialog
