// The seam between the dialogs and the desktop: every modal dialog, message
// box and launch the main dialog starts goes through DialogServices, so tests
// can answer them while the real dialog runs.
#pragma once

#include <wx/string.h>

#include <string>
#include <vector>

class wxWindow;

struct FileDialogRequest {
    bool save = false;             // a save dialog, else an open dialog
    std::string defaultExtension;  // without the dot; "bmp", or "*" for none
    std::string initialFileName;   // in the file-name encoding
    std::string initialFolder;  // where the chooser starts, in the file-name encoding; empty: its
                                // own choice
    std::string filter;         // "text|pattern|text|pattern|", texts in UTF-8
    bool multiple = false;      // an open dialog in which several files may be chosen
};

struct FileDialogAnswer {
    bool accepted = false;           // the dialog ended with OK
    std::string path;                // the full path chosen, in the file-name encoding
    int filterIndex = 0;             // the entry of the filter selected when it ended
    std::vector<std::string> paths;  // with `multiple`: every path chosen (`path` the first)
};

class DialogServices {
  public:
    virtual ~DialogServices() = default;

    // Shows a modal file chooser owned by `owner`.
    virtual FileDialogAnswer ShowFileDialog(wxWindow* owner, const FileDialogRequest& request) = 0;

    // Shows a modal message box; `style` is wxOK or wxYES_NO with an icon flag.
    // Returns wxOK, wxYES or wxNO.
    virtual int ShowMessageBox(wxWindow* owner, const wxString& text, const wxString& caption,
                               long style) = 0;

    // Runs the About box modally.
    virtual void ShowAboutBox(wxWindow* owner) = 0;

    // Opens `path` with the desktop's default application for it, without a
    // shell and without waiting for the application. False when none started,
    // with the desktop's reason in `error` (UTF-8).
    virtual bool OpenWithDefaultApplication(const std::string& path, std::string& error) = 0;
};

// The desktop's own dialogs and launcher.
DialogServices& DesktopDialogServices();
