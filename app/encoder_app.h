// CEncoderApp: the application object. Its start-up runs the main dialog
// modally; the program ends when the dialog closes. With --restore it runs
// the desktop's restore instead and ends when its message box closes.
#pragma once

#include <wx/app.h>

#include <memory>
#include <string>
#include <vector>

class wxLocale;

struct CommandLine {
    bool restore = false;            // --restore: restore from `files` (images)
    std::vector<std::string> files;  // the one file to choose, or the images
};

class CEncoderApp : public wxApp {
  public:
    explicit CEncoderApp(CommandLine commandLine = {});
    ~CEncoderApp() override;

    // Sets up the user's locale for the toolkit's own texts; reads no
    // environment or configuration of the program's own.
    bool OnInit() override;
    // The whole life of the program: the main dialog's modal run. Returns the
    // exit status 0 however the dialog ended (with --restore: the restore's).
    int OnRun() override;

  private:
    CommandLine m_commandLine;
    std::unique_ptr<wxLocale> m_locale;
};

// The toolkit owns the one application object: it creates it on the heap
// through the application factory and deletes it when it ends.
wxDECLARE_APP(CEncoderApp);

inline CEncoderApp& theApp() {
    return wxGetApp();
}
