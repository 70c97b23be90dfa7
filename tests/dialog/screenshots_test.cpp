// Screenshots of the main dialog, its system menu and the About box, saved in
// the build tree's screenshots/ folder for people to look at, and checked for
// the size the templates give.
#include <wx/uiaction.h>

#include "about_dialog.h"
#include "main_dialog_fixture.h"

namespace {

using DialogScreens = MainDialogTest;

// Lets the display draw what was just shown.
void LetItDraw() {
    RunEventsFor(std::chrono::milliseconds(400));
}

TEST_F(DialogScreens, MainDialogAtTemplateSize) {
    LetItDraw();
    const std::string png = ScreenshotFolder() + "/main_dialog.png";
    ASSERT_TRUE(TakeScreenshot(XWindowOf(*dialog), png));
    // Without a window manager the window is the client area alone.
    EXPECT_EQ(PngSize(png), dialog->ConvertDialogToPixels(wxSize(206, 115)));
}

TEST_F(DialogScreens, SystemMenuOverTheDialog) {
    const std::string png = ScreenshotFolder() + "/system_menu.png";
    bool menuOpen = false;
    dialog->Bind(wxEVT_MENU_OPEN, [&](wxMenuEvent& event) {
        menuOpen = true;
        event.Skip();
    });
    bool taken = false;
    TimedScript script;
    script.Add([&] { return menuOpen; }, [] { RunEventsFor(std::chrono::milliseconds(1500)); });
    script.Add({}, [&] {
        taken = TakeScreenshot(0, png);
        wxUIActionSimulator().Char(WXK_ESCAPE);
    });
    script.Begin();
    dialog->CallAfter([&] {
        wxContextMenuEvent request(wxEVT_CONTEXT_MENU, dialog->GetId(), wxDefaultPosition);
        dialog->GetEventHandler()->ProcessEvent(request);  // returns when the menu closes
    });
    ASSERT_TRUE(PollUntil([&] { return script.Finished(); }));
    EXPECT_TRUE(taken);
    EXPECT_EQ(PngSize(png), wxGetDisplaySize());
    EXPECT_EQ(services.aboutBoxes, 0);  // dismissed, nothing chosen
}

TEST_F(DialogScreens, AboutBoxAtTemplateSize) {
    const std::string png = ScreenshotFolder() + "/about_box.png";
    wxSize expected;
    services.aboutBox = [&](wxWindow*) {
        CAboutDialog about;
        expected = about.ConvertDialogToPixels(wxSize(217, 55));
        TimedScript script;
        script.Add([&] { return about.IsShownOnScreen(); }, [] { LetItDraw(); });
        script.Add({}, [&] {
            TakeScreenshot(XWindowOf(about), png);
            about.EndModal(wxID_OK);
        });
        script.Begin();
        about.ShowModal();
    };
    dialog->OnSysCommand(16, 0);
    EXPECT_EQ(PngSize(png), expected);
}

}  // namespace
