// Build tool: writes icon 128's images as PNG files for the desktop's icon
// theme. Usage: vantrel-icon-export <32x32.png> <16x16.png>
#include <wx/image.h>
#include <wx/init.h>

#include <cstdio>

#include "icon128_16.xpm"
#include "icon128_32.xpm"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <32x32.png> <16x16.png>\n", argc > 0 ? argv[0] : "");
        return 2;
    }
    wxInitializer initializer;
    if (!initializer.IsOk()) {
        return 1;
    }
    wxImage::AddHandler(new wxPNGHandler);
    const wxImage large(icon128_32_xpm);
    const wxImage small(icon128_16_xpm);
    const bool written = large.SaveFile(wxString::FromUTF8(argv[1]), wxBITMAP_TYPE_PNG) &&
                         small.SaveFile(wxString::FromUTF8(argv[2]), wxBITMAP_TYPE_PNG);
    return written ? 0 : 1;
}
