#include "dialog_layout.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/icon.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

#include "gtk_style_mends.h"

namespace {

// A drop-down list's rectangle includes its open list; closed, it is as high
// as an edit with the dialog's font and a little frame.
constexpr int closedComboHeight = 13;

wxString Text(const char* utf8) {
    return wxString::FromUTF8(utf8);
}

void CreateControl(wxDialog& dialog, const ControlTemplate& control, const wxIcon& icon) {
    const wxPoint position = dialog.ConvertDialogToPixels(wxPoint(control.x, control.y));
    wxSize size = dialog.ConvertDialogToPixels(wxSize(control.width, control.height));
    switch (control.kind) {
        case ControlKind::Static: {
            auto* label = new wxStaticText(&dialog, control.id, wxString(), position, size,
                                           wxALIGN_LEFT | wxST_NO_AUTORESIZE);
            // The text is shown as it stands: '&' is no mnemonic in a label.
            label->SetLabelText(Text(control.text));
            break;
        }
        case ControlKind::Icon:
            new wxStaticBitmap(&dialog, control.id, icon, position, size);
            break;
        case ControlKind::Edit:
            new wxTextCtrl(&dialog, control.id, Text(control.text), position, size,
                           control.readOnly ? wxTE_READONLY : 0);
            break;
        case ControlKind::PushButton:
        case ControlKind::DefPushButton: {
            // Exact fit: the toolkit's minimum button size would not let the
            // template's smaller buttons report their real needs.
            auto* button = new wxButton(&dialog, control.id, Text(control.text), position, size,
                                        wxBU_EXACTFIT);
            if (control.kind == ControlKind::DefPushButton) {
                button->SetDefault();
            }
            break;
        }
        case ControlKind::ComboBox:
            size.y = dialog.ConvertDialogToPixels(wxSize(0, closedComboHeight)).y;
            new wxChoice(&dialog, control.id, position, size);
            break;
        case ControlKind::AutoCheckBox: {
            auto* check = new wxCheckBox(&dialog, control.id, Text(control.text), position, size);
            // Narrower than its label, the check button is cut and the theme complains.
            size.x = std::max(size.x, check->GetBestSize().x);
            check->SetSize(size);
            break;
        }
    }
}

}  // namespace

void CreateControlsFromTemplate(wxDialog& dialog, const DialogTemplate& dialogTemplate,
                                const wxIcon& icon) {
    dialog.SetTitle(Text(dialogTemplate.caption));
    dialog.SetFont(wxFont(wxFontInfo(dialogTemplate.pointSize).FaceName(dialogTemplate.faceName)));
    ApplyDialogStyleMends(dialog);
    dialog.SetClientSize(
        dialog.ConvertDialogToPixels(wxSize(dialogTemplate.width, dialogTemplate.height)));
    for (const ControlTemplate& control : dialogTemplate.controls) {
        CreateControl(dialog, control, icon);
    }
}
