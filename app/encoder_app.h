// CEncoderApp: the application object. Its start-up runs the main dialog
// modally; the program ends when the dialog closes.
#pragma once

#include <wx/app.h>

class CEncoderApp : public wxApp {
  public:
    CEncoderApp();
    ~CEncoderApp() override;

    // Reads no command line, environment or configuration.
    bool OnInit() override;
    // The whole life of the program: the main dialog's modal run. Returns the
    // exit status 0 however the dialog ended.
    int OnRun() override;
};

// The one application object, constructed before the toolkit starts.
extern CEncoderApp theApp;
