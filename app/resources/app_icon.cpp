/*
 * Builds wxIcon objects from the XPM images included here, so loading reads no file.
 */
#include "app_icon.h"

#include "icon128_16.xpm"
#include "icon128_32.xpm"

wxIcon LoadAppIcon() {
    return wxIcon(icon128_32_xpm);
}

wxIconBundle LoadAppIconBundle() {
    wxIconBundle bundle;
    bundle.AddIcon(wxIcon(icon128_32_xpm));
    bundle.AddIcon(wxIcon(icon128_16_xpm));
    return bundle;
}
