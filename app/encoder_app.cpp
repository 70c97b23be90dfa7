#include "encoder_app.h"

#include <wx/init.h>
#include <wx/log.h>

#include "main_dialog.h"

CEncoderApp theApp;

CEncoderApp::CEncoderApp() = default;

CEncoderApp::~CEncoderApp() = default;

bool CEncoderApp::OnInit() {
    // The toolkit's log would open message boxes of its own; the program
    // reports only through its dialog, so anything logged goes to stderr.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    return true;
}

int CEncoderApp::OnRun() {
    CMainDialog dialog(nullptr);
    SetTopWindow(&dialog);
    dialog.ShowModal();  // whatever it returns, the program ends
    return 0;
}

int main(int argc, char** argv) {
    // The toolkit sees the program's name only: nothing on the command line
    // changes what the program does.
    int toolkitArgc = argc > 0 ? 1 : 0;
    char* toolkitArgv[] = {argc > 0 ? argv[0] : nullptr, nullptr};

    // theApp is a static object, so the toolkit must not delete it: start-up
    // and clean-up are run here around it instead of through wxEntry.
    wxApp::SetInstance(&theApp);
    if (!wxEntryStart(toolkitArgc, toolkitArgv)) {
        wxApp::SetInstance(nullptr);
        return 1;
    }
    int status = 0;
    if (theApp.CallOnInit()) {
        status = theApp.OnRun();
        theApp.OnExit();
    }
    theApp.CleanUp();
    wxApp::SetInstance(nullptr);
    wxEntryCleanup();
    return status;
}
