#include "encoder_app.h"

#include <wx/init.h>
#include <wx/intl.h>
#include <wx/log.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "desktop_restore.h"
#include "dialog_services.h"
#include "main_dialog.h"
#include "user_locale.h"

namespace {

// What the command line asks for, handed to the application object that the
// toolkit creates through CreateEncoderApp.
CommandLine commandLine;

wxAppConsole* CreateEncoderApp() {
    wxAppConsole::CheckBuildOptions(WX_BUILD_OPTIONS_SIGNATURE, "vantrel");
    return new CEncoderApp(commandLine);
}

constexpr const char* usageText =
    "使い方: vantrel [ファイル]\n"
    "        vantrel --restore [画像...]\n"
    "        vantrel --help\n"
    "ファイルを一つの QR コードに収めてビットマップに保存する画面を開きます。\n"
    "ファイルを指定すると、そのファイルを選んだ状態で開きます。\n"
    "  --restore  画像の QR コードからファイルを復元し、結果を一つの画面で知らせます\n"
    "             (画像を指定しないときは、選ぶ画面を開きます。いくつでも選べます)\n"
    "  --help     この説明を表示します\n"
    "コマンドラインからの生成と復元は vantrel-cli(1) が行います。\n";

enum class CommandLineReading { Run, Help, Wrong };

// The command line holds at most one file, or --restore and any number of
// images, or --help. "--" ends the options, so that a name beginning with
// '-' can still be given.
CommandLineReading ReadCommandLine(int argc, char** argv, CommandLine& line) {
    int first = 1;
    if (first < argc && std::strcmp(argv[first], "--help") == 0) {
        return argc == 2 ? CommandLineReading::Help : CommandLineReading::Wrong;
    }
    if (first < argc && std::strcmp(argv[first], "--restore") == 0) {
        line.restore = true;
        ++first;
    }
    if (first < argc && std::strcmp(argv[first], "--") == 0) {
        ++first;
    } else if (first < argc && argv[first][0] == '-') {
        return CommandLineReading::Wrong;
    }
    if (!line.restore && argc - first > 1) {
        return CommandLineReading::Wrong;
    }
    line.files.assign(argv + first, argv + argc);
    return CommandLineReading::Run;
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

CEncoderApp::CEncoderApp(CommandLine commandLine) : m_commandLine(std::move(commandLine)) {}

CEncoderApp::~CEncoderApp() = default;

bool CEncoderApp::OnInit() {
    // The toolkit's log would open message boxes of its own; the program
    // reports only through its dialog, so anything logged goes to stderr.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    m_locale = UseUserLocale();
    return true;
}

int CEncoderApp::OnRun() {
    if (m_commandLine.restore) {
        return RunDesktopRestore(DesktopDialogServices(), m_commandLine.files);
    }
    CMainDialog dialog(nullptr);
    SetTopWindow(&dialog);
    if (!m_commandLine.files.empty()) {
        dialog.ChooseStartupFile(m_commandLine.files.front());
    }
    dialog.ShowModal();  // whatever it returns, the program ends
    return 0;
}

int main(int argc, char** argv) {
    switch (ReadCommandLine(argc, argv, commandLine)) {
        case CommandLineReading::Help:
            std::fputs(usageText, stdout);
            return std::fflush(stdout) == 0 ? 0 : 1;
        case CommandLineReading::Wrong:
            std::fputs(usageText, stderr);
            return 2;
        case CommandLineReading::Run:
            break;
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
