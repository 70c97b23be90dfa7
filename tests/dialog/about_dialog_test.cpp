// The About box of template 100, run modally from the main dialog through the
// desktop's own services, and closed the three ways a user closes it.
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

#include "about_dialog.h"
#include "main_dialog_fixture.h"

namespace {

// The About box on screen, if one is.
wxDialog* ShownAboutBox() {
    for (wxWindow* window : wxTopLevelWindows) {
        auto* box = dynamic_cast<CAboutDialog*>(window);
        // A box that exists but is not yet active counts as absent, so a caller that polls goes on
        // waiting until simulated keys can reach it.
        if (box != nullptr && box->IsShownOnScreen() && box->IsActive()) {
            return box;
        }
    }
    return nullptr;
}

TEST(DialogAbout, ShowsIconNameVersionAndOk) {
    CAboutDialog about;
    EXPECT_EQ(about.GetTitle().utf8_string(), "ﾊﾞｰｼﾞｮﾝ情報 Vantrel");
    EXPECT_EQ(about.GetFont().GetFaceName(), "IPAPGothic");
    // Dialog units scale with the dialog's font, so the expected sizes and positions are converted
    // through the dialog itself instead of being fixed pixel counts.
    EXPECT_EQ(about.GetClientSize(), about.ConvertDialogToPixels(wxSize(217, 55)));

    const wxWindowList& children = about.GetChildren();
    // Stops the test here on a wrong count, since the indexing below needs all four children, in
    // this order.
    ASSERT_EQ(children.size(), 4u);
    auto* icon = dynamic_cast<wxStaticBitmap*>(children[0]);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->GetBitmap().GetSize(), wxSize(32, 32));
    EXPECT_EQ(icon->GetPosition(), about.ConvertDialogToPixels(wxPoint(11, 17)));
    auto* name = dynamic_cast<wxStaticText*>(children[1]);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->GetLabel().utf8_string(), "Vantrel Version " VANTREL_PROJECT_VERSION)
        << "the About box and the project's version differ";
    auto* second = dynamic_cast<wxStaticText*>(children[2]);
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(second->GetLabel().empty());
    auto* ok = dynamic_cast<wxButton*>(children[3]);
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->GetId(), 1);
    EXPECT_EQ(ok->GetLabel(), "OK");
    // Enter presses the default item, which the Enter case of the modal test depends on.
    EXPECT_EQ(about.GetDefaultItem(), ok);
    EXPECT_EQ(ok->GetPosition(), about.ConvertDialogToPixels(wxPoint(178, 7)));
    ExpectContentFits(about);
}

class DialogAboutBox : public MainDialogTest {
  protected:
    // Chooses a file of 100 bytes before the test, so the main dialog has a size and a path that
    // must still be there after the About box closes.
    void SetUp() override {
        MainDialogTest::SetUp();
        // The desktop's own About box, run modally from the seam.
        services.aboutBox = [](wxWindow* owner) { DesktopDialogServices().ShowAboutBox(owner); };
        const std::string input = temp / "kept.bin";
        WriteBytes(input, SeededBytes(100, 5));
        BrowseTo(input);
    }

    wxUIActionSimulator keys;
};

TEST_F(DialogAboutBox, ClosesWithOkEnterAndEscapeLeavingTheDialogAsItWas) {
    struct CloseCase {
        const char* what;
        std::function<void(wxDialog&)> close;
    };
    const CloseCase cases[] = {
        {"Enter", [&](wxDialog&) { keys.Char(WXK_RETURN); }},
        {"Escape", [&](wxDialog&) { keys.Char(WXK_ESCAPE); }},
        {"OK clicked",
         [&](wxDialog& box) {
             wxWindow* ok = box.FindWindow(1);
             // Half the size added to the top left corner gives the centre: a button at (200, 100)
             // measuring 80 by 30 is clicked at (240, 115).
             keys.MouseMove(ok->GetScreenRect().GetPosition() + ok->GetSize() / 2);
             keys.MouseClick();
         }},
        {"close box", [&](wxDialog& box) { box.Close(); }},
    };
    int opened = 0;
    for (const CloseCase& c : cases) {
        SCOPED_TRACE(c.what);
        TimedScript script;
        wxDialog* box = nullptr;
        // The condition stores the box it finds in `box`, and the action then closes that same
        // box.
        script.Add([&] { return (box = ShownAboutBox()) != nullptr; }, [&] { c.close(*box); });
        // Must come before OnSysCommand, which blocks in the modal box and leaves only the script
        // to close it.
        script.Begin();
        dialog->OnSysCommand(16, 0);  // returns when the box is closed
        EXPECT_TRUE(script.Finished());
        // The count runs on through the cases, 1 to 4, so each command must open exactly one box.
        EXPECT_EQ(services.aboutBoxes, ++opened);
        EXPECT_EQ(ShownAboutBox(), nullptr);
        EXPECT_TRUE(dialog->IsShown());
        EXPECT_EQ(SizeText(), "100 byte");
        EXPECT_EQ(PathText(), temp / "kept.bin");
    }
}

}  // namespace
