// Browse: the folder browser starts at the field's folder and returns the
// choice.
#include "DialogRun.h"

#include <cstdio>

namespace dialog {
namespace {

// What the person does in the browser once it shows the field's folder.
enum class Pick { Folder, VirtualFolder, CancelAfterMoving };
struct BrowseCase {
    const char* name;
    int row;
    const char* typed;   // typed into the field first (nullptr: the discovered text)
    Pick pick;
    const char* target;  // the folder (below Root unless it has a drive) or the virtual folder's name
    const char* result;  // the field afterwards (nullptr: as before)
};
std::ostream& operator<<(std::ostream& out, const BrowseCase& c) { return out << c.name; }

// Each row's browser title, as a person reads it.
const char* const BrowseTitles[PlayerCount] = {"Select Winamp 2 directory", "Select Winamp 3 directory",
                                               "Select XMPlay directory"};

std::string Below(const char* path) {
    const std::string p = path;
    return p.size() > 1 && p[1] == ':' ? p : Root + "\\" + p;
}

class Browse : public DialogRun, public ::testing::WithParamInterface<BrowseCase> {
protected:
    // Opens the row's browser and waits until it shows the field's folder
    // selected. Wine's browser now and then opens at its default selection
    // instead; such a browser is cancelled (the field keeps its text) and
    // the browser opened again.
    FolderBrowser Open(const Window& dialog, int row, const std::string& start) {
        std::string seen;
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (!dialog.ClickButton(PlayerTable[row].browseId)) {
                ADD_FAILURE() << "the Browse button is not enabled";
                return FolderBrowser();
            }
            const FolderBrowser browser(m_installer.Process().WaitForOwnedWindow(dialog.Handle(), WindowKind::FolderBrowser));
            if (!browser) {
                ADD_FAILURE() << "no folder browser owned by the dialog";
                return browser;
            }
            if (driver::WaitUntil([&] { return browser.SelectionIs(start); }, Milliseconds(3000))) return browser;
            seen.clear();
            for (const std::string& name : browser.SelectedItemNames()) seen += "\\" + name;
            std::printf("note: the browser opened at %s, not at %s; opening it again\n", seen.c_str(), start.c_str());
            if (!browser.Cancel() || !browser.GetWindow().WaitUntilGone()) break;
            EXPECT_EQ(start, dialog.ControlText(PlayerTable[row].editId));
            if (!driver::WaitUntil([&] { return dialog.IsWindowEnabled(); })) break;
        }
        ADD_FAILURE() << "the browser never showed " << start << " selected; it showed " << seen;
        return FolderBrowser();
    }
};

TEST_P(Browse, StartsAtTheFieldAndReturnsTheChoice) {
    const BrowseCase& c = GetParam();
    AddAllPlayers();
    MakeDirectory(Root + "\\Music\\Winamp");
    const Window dialog = Start();
    ASSERT_TRUE(dialog);
    const int edit = PlayerTable[c.row].editId;
    if (c.typed) {
        ASSERT_TRUE(dialog.SetControlText(edit, Below(c.typed)));
    }
    const std::string start = dialog.ControlText(edit);
    const DialogState before = StateOf(dialog);

    const FolderBrowser browser = Open(dialog, c.row, start);
    ASSERT_TRUE(browser);
    EXPECT_EQ(BrowseTitles[c.row], browser.Title());
    Shot("browser");
    switch (c.pick) {
        case Pick::Folder:
            ASSERT_TRUE(browser.SelectFolder(Below(c.target))) << c.target;
            ASSERT_TRUE(browser.Confirm());
            break;
        case Pick::VirtualFolder:
            // The item's name is the shell's, in the language of the run.
            ASSERT_TRUE(browser.SelectTopItem(e2e::MyComputerDisplayName())) << c.target;
            ASSERT_TRUE(browser.Confirm());
            break;
        case Pick::CancelAfterMoving:
            ASSERT_TRUE(browser.SelectFolder(Below(c.target))) << c.target;
            ASSERT_TRUE(browser.Cancel());
            break;
    }
    ASSERT_TRUE(browser.GetWindow().WaitUntilGone());
    ExpectDialogAlone(dialog);

    DialogState expected = before;
    if (c.result) expected.rows[c.row].text = Below(c.result);
    EXPECT_EQ(expected, StateOf(dialog)) << "only the row's text may change";
    ASSERT_TRUE(dialog.ClickButton(IDCANCEL));
    ExpectEndsQuietly(dialog);
}

const BrowseCase BrowseCases[] = {
    // Each row's title; a confirmed folder comes back with one backslash.
    {"winamp2_folder", 0, nullptr, Pick::Folder, "Music\\Winamp", "Music\\Winamp\\"},
    {"winamp3_folder", 1, nullptr, Pick::Folder, "Music", "Music\\"},
    {"xmplay_folder", 2, nullptr, Pick::Folder, "Music\\Winamp", "Music\\Winamp\\"},
    // The start folder is the field's text as typed, without a backslash too.
    {"typed_start", 0, "Music\\Winamp", Pick::Folder, "Winamp3", "Winamp3\\"},
    // A drive root keeps its one backslash.
    {"drive_root", 1, nullptr, Pick::Folder, "C:\\", "C:\\"},
    // Cancel keeps a hand-edited text, however far the person moved.
    {"cancel_keeps_typed", 2, "Music", Pick::CancelAfterMoving, "Winamp", nullptr},
    // A virtual folder has no path: the field keeps its text, no message.
    {"my_computer", 0, nullptr, Pick::VirtualFolder, "My Computer", nullptr},
};
INSTANTIATE_TEST_SUITE_P(Dialog, Browse, ::testing::ValuesIn(BrowseCases),
                         e2e::CaseName<BrowseCase>);

}  // namespace
}  // namespace dialog
