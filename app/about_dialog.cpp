#include "about_dialog.h"

#include "dialog_layout.h"
#include "resources/app_icon.h"
#include "resources/dialog_templates.h"
#include "resources/resource_ids.h"

CAboutDialog::CAboutDialog()
    : wxDialog(nullptr, IDD_ABOUTBOX, wxString(), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX) {
    CreateControlsFromTemplate(*this, AboutDialogTemplate(), LoadAppIcon());
    SetAffirmativeId(IDOK);
    CentreOnParent();
}

CAboutDialog::~CAboutDialog() = default;

// The box has no handlers of its own: OK, Enter, Escape and the close box
// are the dialog's standard handling.
// (Left unformatted to the end: the table's macros end without a semicolon.)
// clang-format off
wxBEGIN_EVENT_TABLE(CAboutDialog, wxDialog)
wxEND_EVENT_TABLE()
