#include "encoder_app.h"

#include <wx/init.h>
#include <wx/intl.h>
#include <wx/log.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "main_dialog.h"
#include "user_locale.h"

namespace {

// The file named on the command line, handed to the application object that
// the toolkit creates through CreateEncoderApp.
std::string commandLineInput;

wxAppConsole* CreateEncoderApp() {
    wxAppConsole::CheckBuildOptions(WX_BUILD_OPTIONS_SIGNATURE, "vantrel");
    return new CEncoderApp(commandLineInput);
}

constexpr const char* usageLine = "使い方: vantrel [ファイル]\n";

// The command line holds at most one file; "--" ends options, of which there
// are none, so that a name beginning with '-' can still be given.
bool ReadCommandLine(int argc, char** argv, std::string& inputPath) {
    int first = 1;
    if (first < argc && std::strcmp(argv[first], "--") == 0) {
        ++first;
    } else if (first < argc && argv[first][0] == '-') {
        return false;
    }
    if (argc - first > 1) {
        return false;
    }
    inputPath = first < argc ? argv[first] : "";
    return true;
}

void ReportNoDisplay() {
    const char* display = std::getenv("DISPLAY");
    if (display != nullptr && display[0] != '\0') {
        std::fprintf(stderr, "vantrel: ディスプレイ %s を開けません\n", display);
    } else {
        std::fputs("vantrel: ディスプレイを開けません (DISPLAY が設定されていません)\n", stderr);
    }
}

}  // namespace

CEncoderApp& wxGetApp() {
    return *static_cast<CEncoderApp*>(wxApp::GetInstance());
}

CEncoderApp::CEncoderApp(std::string inputPath) : m_inputPath(std::move(inputPath)) {}

CEncoderApp::~CEncoderApp() = default;

bool CEncoderApp::OnInit() {
    // The toolkit's log would open message boxes of its own; the program
    // reports only through its dialog, so anything logged goes to stderr.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    m_locale = UseUserLocale();
    return true;
}

int CEncoderApp::OnRun() {
    CMainDialog dialog(nullptr);
    SetTopWindow(&dialog);
    if (!m_inputPath.empty()) {
        dialog.ChooseStartupFile(m_inputPath);
    }
    dialog.ShowModal();  // whatever it returns, the program ends
    return 0;
}

int main(int argc, char** argv) {
    if (!ReadCommandLine(argc, argv, commandLineInput)) {
        std::fputs(usageLine, stderr);
        return 2;
    }
    // The toolkit sees the program's name only: its own options are not the
    // program's, and a file name must never be taken for one.
    int toolkitArgc = argc > 0 ? 1 : 0;
    char* toolkitArgv[] = {argc > 0 ? argv[0] : nullptr, nullptr};

    wxApp::SetInitializerFunction(CreateEncoderApp);
    {
        // The toolkit's own complaint is replaced by the one line below.
        wxLogNull quiet;
        if (!wxEntryStart(toolkitArgc, toolkitArgv)) {
            ReportNoDisplay();
            return 1;
        }
    }
    int status = 1;
    if (wxTheApp->CallOnInit()) {
        status = wxTheApp->OnRun();
        wxTheApp->OnExit();
    }
    wxEntryCleanup();  // deletes the application object
    return status;
}
