// CEncoderApp: the application object. Its start-up runs the main dialog
// modally; the program ends when the dialog closes.
#pragma once

#include <wx/app.h>

#include <memory>
#include <string>

class wxLocale;

class CEncoderApp : public wxApp {
  public:
    // `inputPath`: the one optional file of the command line, empty for none.
    explicit CEncoderApp(std::string inputPath = {});
    ~CEncoderApp() override;

    // Sets up the user's locale for the toolkit's own texts; reads no
    // environment or configuration of the program's own.
    bool OnInit() override;
    // The whole life of the program: the main dialog's modal run. Returns the
    // exit status 0 however the dialog ended.
    int OnRun() override;

  private:
    std::string m_inputPath;
    std::unique_ptr<wxLocale> m_locale;
};

// The toolkit owns the one application object: it creates it on the heap
// through the application factory and deletes it when it ends.
wxDECLARE_APP(CEncoderApp);

inline CEncoderApp& theApp() {
    return wxGetApp();
}
