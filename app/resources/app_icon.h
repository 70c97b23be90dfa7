// Icon 128, the program's icon: one image of 32 x 32 and one of 16 x 16
// pixels, 16 colours each, compiled into the program.
#pragma once

#include <wx/icon.h>
#include <wx/iconbndl.h>

// The large (32 x 32) image, the icon a dialog shows and draws when minimised.
wxIcon LoadAppIcon();

// Both images, for the window manager's large and small icon.
wxIconBundle LoadAppIconBundle();
