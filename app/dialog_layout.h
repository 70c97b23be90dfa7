// Builds a dialog from its template: the template's font, then every control
// at its rectangle converted from dialog units, in the template's order.
#pragma once

#include "resources/dialog_templates.h"

class wxDialog;
class wxIcon;

// Sets the caption, font and client size of `dialog` and creates the
// controls of `dialogTemplate` as its children. `icon` is what icon statics show.
void CreateControlsFromTemplate(wxDialog& dialog, const DialogTemplate& dialogTemplate,
                                const wxIcon& icon);
