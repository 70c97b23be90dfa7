// Every dialog the program opens, shown for real on the test's small screen
// (800 × 600, no panels, so the work area is the whole screen): each fits it,
// the file choosers are centred on the main dialog, and the toolkit's own
// dialogs are saved as screenshots for people to look at.
#include <gio/gio.h>
#include <wx/display.h>
#include <wx/uiaction.h>

#include "about_dialog.h"
#include "main_dialog_fixture.h"
#include "resources/dialog_texts.h"

namespace {

constexpr int gtkResponseCancel = -6;
constexpr int gtkResponseOk = -5;
constexpr int gtkResponseNo = -9;

class DialogGeometry : public MainDialogTest {
  protected:
    void SetUp() override {
        MainDialogTest::SetUp();
        const wxRect area = wxDisplay(dialog).GetClientArea();
        ASSERT_EQ(area, wxRect(0, 0, 800, 600)) << "the test screen is not the one expected";
        // Away from the centre, so that centring on the dialog shows; the
        // pointer in a corner, so that no tooltip covers the screenshots.
        dialog->Move(40, 30);
        wxUIActionSimulator().MouseMove(799, 599);
        RunEventsFor(std::chrono::milliseconds(200));
    }

    static void ExpectOnTheScreen(const ScreenRect& rect) {
        EXPECT_GT(rect.width, 0);
        EXPECT_GE(rect.x, 0);
        EXPECT_GE(rect.y, 0);
        EXPECT_LE(rect.x + rect.width, 800);
        EXPECT_LE(rect.y + rect.height, 600);
    }

    // Where a window of `length` pixels centred on the dialog lies along one
    // axis, moved inside the screen where it would stick out.
    static int CentredOnDialog(int dialogStart, int dialogLength, int length, int screenLength) {
        const int centred = dialogStart + (dialogLength - length) / 2;
        return std::max(0, std::min(centred, screenLength - length));
    }

    // Shows one of the toolkit's dialogs through `show`, then measures it,
    // saves it as `screenshot` and ends it with `response`.
    ScreenRect Measure(ShownDialog kind, const std::function<void()>& show,
                       const std::string& screenshot, int response) {
        ScreenRect rect;
        TimedScript script;
        script.Add([&] { return ShownWindow(kind) != 0; },
                   [] { RunEventsFor(std::chrono::milliseconds(600)); });  // let it settle
        script.Add({}, [&] {
            rect = WindowOnScreen(ShownWindow(kind));
            EXPECT_TRUE(TakeScreenshot(ShownWindow(kind), ScreenshotFolder() + "/" + screenshot));
            RespondToShownDialog(kind, response);
        });
        script.Begin();
        show();
        EXPECT_TRUE(script.Finished()) << screenshot << " was never shown";
        return rect;
    }
};

TEST_F(DialogGeometry, MainDialogAndAboutBoxFitTheScreen) {
    ExpectOnTheScreen(WindowOnScreen(XWindowOf(*dialog)));
    CAboutDialog about;
    about.Show();
    ASSERT_TRUE(PollUntil([&] { return about.IsShownOnScreen(); }));
    RunEventsFor(std::chrono::milliseconds(100));
    ExpectOnTheScreen(WindowOnScreen(XWindowOf(about)));
}

// The size the chooser remembers from its last use; (-1, -1) for its own default.
void SetRememberedChooserSize(int width, int height) {
    GSettings* settings = g_settings_new("org.gtk.Settings.FileChooser");
    g_settings_set(settings, "window-size", "(ii)", width, height);
    g_object_unref(settings);
}

TEST_F(DialogGeometry, FileChoosersFitTheScreenCentredOnTheDialog) {
    struct ChooserCase {
        const char* screenshot;
        FileDialogRequest request;
        int rememberedWidth, rememberedHeight;
    };
    FileDialogRequest open;
    open.filter = openDialogFilter;
    open.initialFolder = temp.Path().string();
    const FileDialogRequest save = ReportSaveRequest();
    // Its own default size is larger than the screen; a remembered smaller one
    // shows the centring.
    const ChooserCase cases[] = {
        {"open_dialog.png", open, -1, -1},
        {"save_dialog_small_screen.png", save, -1, -1},
        {"open_dialog_remembered_size.png", open, 520, 360},
    };
    const ScreenRect owner = WindowOnScreen(XWindowOf(*dialog));
    for (const ChooserCase& c : cases) {
        SCOPED_TRACE(c.screenshot);
        SetRememberedChooserSize(c.rememberedWidth, c.rememberedHeight);
        const ScreenRect rect = Measure(
            ShownDialog::FileChooser,
            [&] { DesktopDialogServices().ShowFileDialog(dialog, c.request); }, c.screenshot,
            gtkResponseCancel);
        ExpectOnTheScreen(rect);
        EXPECT_EQ(rect.x, CentredOnDialog(owner.x, owner.width, rect.width, 800));
        EXPECT_EQ(rect.y, CentredOnDialog(owner.y, owner.height, rect.height, 600));
        if (c.rememberedWidth > 0) {  // smaller than the screen, so it could be anywhere
            EXPECT_LT(rect.width, 800);
            EXPECT_LT(rect.height, 600);
        }
    }
    SetRememberedChooserSize(-1, -1);
}

TEST_F(DialogGeometry, MessageBoxesFitTheScreen) {
    struct BoxCase {
        const char* screenshot;
        std::string text;
        long style;
        int response;
    };
    const BoxCase cases[] = {
        {"result_box.png", ClosingMessage(GenerateStatus::Ok, 5), wxOK | wxICON_NONE,
         gtkResponseOk},
        {"error_box.png", ClosingMessage(GenerateStatus::CapacityExceeded, 40), wxOK | wxICON_NONE,
         gtkResponseOk},
        {"view_error_box.png",
         std::string(viewFileMissingText)
             .replace(std::string(viewFileMissingText).find("%s"), 2,
                      temp / "a symbol moved away meanwhile.bmp"),
         wxOK | wxICON_WARNING, gtkResponseOk},
        {"overwrite_question.png", "symbol.bmp は既に存在します。\n上書きしますか?",
         wxYES_NO | wxNO_DEFAULT | wxICON_WARNING, gtkResponseNo},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.screenshot);
        const ScreenRect rect = Measure(
            ShownDialog::MessageBox,
            [&] {
                DesktopDialogServices().ShowMessageBox(dialog, wxString::FromUTF8(c.text),
                                                       "Vantrel", c.style);
            },
            c.screenshot, c.response);
        ExpectOnTheScreen(rect);
    }
}

}  // namespace
