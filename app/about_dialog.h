// CAboutDialog: the About box of template 100, opened from the main dialog's
// system menu: icon 128, the program's name and version, and OK.
#pragma once

#include <wx/dialog.h>

class CAboutDialog : public wxDialog {
  public:
    CAboutDialog();
    ~CAboutDialog() override;

  private:
    wxDECLARE_EVENT_TABLE();
};
