// Install: every player written, under the naming of the Windows version the
// run emulates, then the success box and the end.
#include "DialogRun.h"

namespace dialog {
namespace {

struct InstallCase {
    const char* name;
    const char* version;  // wine's Windows version for the run
    bool win9x;           // the naming and the build expected
    bool byEnterKey;
};
std::ostream& operator<<(std::ostream& out, const InstallCase& c) { return out << c.name; }

class FullInstall : public DialogRun, public ::testing::WithParamInterface<InstallCase> {};

TEST_P(FullInstall, WritesEveryPlayerThenReportsSuccessAndEnds) {
    const InstallCase& c = GetParam();
    AddAllPlayers();
    // Earlier copies under both names, to be replaced.
    for (int row = 0; row < PlayerCount; ++row)
        for (bool win9x : {false, true}) ASSERT_TRUE(MakeFile(PluginFile(row, win9x), "an earlier copy"));
    const Window dialog = Start(c.version);
    ASSERT_TRUE(dialog);
    if (c.byEnterKey) {
        ASSERT_TRUE(dialog.PressKey(VK_RETURN)) << "the focus never reached the dialog";
    } else {
        ASSERT_TRUE(dialog.ClickButton(IDOK));
    }
    ExpectSuccessAndEnd(dialog);
    const bool win9x = *c.version ? c.win9x : driver::RunsAs9x("");
    for (int row = 0; row < PlayerCount; ++row) ExpectInstalled(row, win9x);
}

const InstallCase InstallCases[] = {
    {"nt", "", false, false},
    {"win98", "win98", true, false},
    {"winme", "winme", true, false},
    {"enter-key", "", false, true},
};
INSTANTIATE_TEST_SUITE_P(Dialog, FullInstall, ::testing::ValuesIn(InstallCases),
                         e2e::CaseName<InstallCase>);

}  // namespace
}  // namespace dialog
