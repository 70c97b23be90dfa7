// Runs the dialog tests inside a started toolkit on a private X display.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/intl.h>
#include <wx/log.h>

#include <cstdlib>
#include <cstring>

#include "ui_test_support.h"
#include "user_locale.h"
#include "xvfb_display.h"

namespace {

class DialogTestApp : public wxApp {
  public:
    bool OnInit() override { return true; }
};

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) {
        return RUN_ALL_TESTS();  // listing needs no display
    }

    // Windows and simulated keys must never reach the developer's desktop. The
    // screen is a small one, so that every dialog is shown fitting it.
    XvfbDisplay display;
    const char* useCurrent = std::getenv("VANTREL_TEST_USE_CURRENT_DISPLAY");
    if (useCurrent == nullptr || std::strcmp(useCurrent, "1") != 0) {
        if (!display.Start(800, 600)) {
            return 1;
        }
        setenv("DISPLAY", display.Name().c_str(), 1);
    }
    setenv("GDK_BACKEND", "x11", 0);
    setenv("NO_AT_BRIDGE", "1", 0);
    setenv("GSETTINGS_BACKEND", "memory", 0);

    CaptureToolkitWarnings();
    int toolkitArgc = 1;
    char* toolkitArgv[] = {argv[0], nullptr};
    wxApp::SetInstance(new DialogTestApp);
    if (!wxEntryStart(toolkitArgc, toolkitArgv)) {
        return 1;
    }
    // The default log target opens modal boxes, which would hang a headless run.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    wxInitAllImageHandlers();
    // As the program does: the toolkit's texts in the language of the test's environment.
    const std::unique_ptr<wxLocale> locale = UseUserLocale();
    int status = 1;
    {
        wxTheApp->CallOnInit();
        // Yield needs an active loop; modal dialogs run their own inside it.
        wxGUIEventLoop loop;
        wxEventLoopActivator active(&loop);
        status = RUN_ALL_TESTS();
    }
    wxEntryCleanup();
    return status;
}
