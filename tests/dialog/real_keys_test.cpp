// Keys pressed on the test display through the X server, as a user would:
// mnemonics, the default button, F1, the menu keys and Escape. GTK acts on
// keyboard-activated buttons after a short delay, so each case polls.
#include <wx/uiaction.h>

#include "main_dialog_fixture.h"

namespace {

class DialogKeys : public MainDialogTest {
  protected:
    void SetUp() override {
        MainDialogTest::SetUp();
        Focus();
    }

    // Without a window manager the dialog gets the keyboard only when asked,
    // and a request made before the window is mapped is lost: ask again until
    // it is taken. A script may end a modal run as soon as the dialog is
    // active, even before this poll sees it so: a dialog hidden since then
    // needs the keyboard no more.
    void Focus() {
        bool active = false;
        bool hidden = false;
        for (int request = 0; request < 10 && !active && !hidden; ++request) {
            dialog->Raise();
            dialog->SetFocus();
            Get<wxTextCtrl>(IDC_PATH_EDIT).SetFocus();
            PollUntil(
                [&] {
                    active = dialog->IsActive();
                    hidden = !dialog->IsShown();
                    return active || hidden;
                },
                std::chrono::seconds(1));
        }
        ASSERT_TRUE(active || hidden) << "the dialog never got the keyboard";
        RunEventsFor(std::chrono::milliseconds(100));
    }

    wxUIActionSimulator keys;
};

TEST_F(DialogKeys, MnemonicsReachTheirControls) {
    const std::string input = temp / "hundred.bin";
    WriteBytes(input, SeededBytes(100, 3));
    generateSettings.outputPath = temp / "viewed.bmp";
    WriteBytes(generateSettings.outputPath, SeededBytes(10, 4));  // there to be opened

    struct MnemonicCase {
        char key;
        std::function<bool()> effect;
    };
    services.fileAnswers.push_back(Chosen(input));
    const MnemonicCase cases[] = {
        {'c', [&] { return SizeText() == "100 byte"; }},                   // 指定(&C): browse
        {'l', [&] { return Get<wxCheckBox>(IDC_LHA_CHECK).GetValue(); }},  // LHA-QR生成(&L)
        {'v', [&] { return services.launched.size() == 1; }},              // シンボル閲覧(&V)
        {'m', [&] { return services.fileRequests.size() == 2; }},  // QRcode生成(&M): save dialog
    };
    for (const MnemonicCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "Alt+" << c.key);
        keys.Char(c.key, wxMOD_ALT);
        EXPECT_TRUE(PollUntil(c.effect));
    }
    EXPECT_EQ(services.fileRequests[1].initialFileName, "hundred.bin_QRCODE");
}

TEST_F(DialogKeys, TabFollowsTheTemplateOrderAndThePathTakesNoTyping) {
    keys.Text("typed");
    RunEventsFor(std::chrono::milliseconds(300));
    EXPECT_EQ(PathText(), "");

    const int order[] = {IDC_BROWSE,        IDC_MODULE_SIZE_COMBO, IDC_LEVEL_COMBO,
                         IDC_VERSION_COMBO, IDC_GENERATE,          IDC_VIEW_SYMBOL,
                         IDCANCEL,          IDC_LHA_CHECK,         IDC_PATH_EDIT};
    for (const int id : order) {
        keys.Char(WXK_TAB);
        EXPECT_TRUE(
            PollUntil([&] { return FocusedChildId(*dialog) == id; }, std::chrono::seconds(3)))
            << "Tab should reach control " << id << " but is at " << FocusedChildId(*dialog);
    }
}

TEST_F(DialogKeys, EnterPressesTheDefaultButton) {
    keys.Char(WXK_RETURN);
    ASSERT_TRUE(PollUntil([&] { return !services.messages.empty(); }));
    EXPECT_EQ(services.messages[0].text, "エンコードするファイルが指定されていません");
}

TEST_F(DialogKeys, F1AndTheMenuKeysReachTheAboutEntry) {
    keys.Char(WXK_F1);
    ASSERT_TRUE(PollUntil([&] { return services.aboutBoxes == 1; }));

    // Shift+F10, the Menu key and a right click open the system menu; its
    // mnemonic A chooses About.
    int menusOpened = 0;
    dialog->Bind(wxEVT_MENU_OPEN, [&](wxMenuEvent& event) {
        ++menusOpened;
        event.Skip();
    });
    struct MenuCase {
        const char* what;
        std::function<void()> open;
    };
    const MenuCase cases[] = {
        {"Shift+F10", [&] { keys.Char(WXK_F10, wxMOD_SHIFT); }},
        {"Menu key", [&] { keys.Char(WXK_MENU); }},
        {"right click",
         [&] {
             // An empty spot of the dialog, left of the view button.
             keys.MouseMove(
                 dialog->ClientToScreen(dialog->ConvertDialogToPixels(wxPoint(20, 100))));
             keys.MouseClick(wxMOUSE_BTN_RIGHT);
         }},
    };
    int opened = 0;
    for (const MenuCase& c : cases) {
        SCOPED_TRACE(c.what);
        ++opened;
        TimedScript script;
        script.Add([&] { return menusOpened == opened; }, [&] { keys.Char('a'); });
        script.Begin();
        c.open();
        EXPECT_TRUE(PollUntil([&] { return services.aboutBoxes == opened + 1; }));
        Focus();
    }
}

TEST_F(DialogKeys, EscapeAndExitEndTheModalRun) {
    dialog->Hide();
    struct EndCase {
        const char* what;
        std::function<void()> end;
    };
    const EndCase cases[] = {
        {"Escape", [&] { keys.Char(WXK_ESCAPE); }},
        {"Alt+X", [&] { keys.Char('x', wxMOD_ALT); }},
        {"close box", [&] { dialog->Close(); }},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.what);
        TimedScript script;
        script.Add([&] { return dialog->IsShownOnScreen() && dialog->IsActive(); }, c.end);
        script.Begin();
        dialog->CallAfter([&] { Focus(); });
        EXPECT_EQ(dialog->ShowModal(), wxID_CANCEL);
        EXPECT_TRUE(script.Finished());
    }
    EXPECT_TRUE(services.messages.empty());
}

}  // namespace
