// Kept apart: Xlib's macros (None, Bool, Status) clash with other headers.
#include <X11/Xlib.h>

#include "ui_test_support.h"

ScreenRect WindowOnScreen(unsigned long xWindow) {
    ScreenRect rect;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return rect;
    }
    XWindowAttributes attributes{};
    Window child = 0;
    // Translating the window's own corner (0, 0) to the root gives its place on the screen;
    // attributes.x and y count from the parent, which may be a window manager's frame.
    if (XGetWindowAttributes(display, xWindow, &attributes) != 0 &&
        XTranslateCoordinates(display, xWindow, attributes.root, 0, 0, &rect.x, &rect.y, &child) !=
            0) {
        rect.width = attributes.width;
        rect.height = attributes.height;
    }
    XCloseDisplay(display);
    return rect;
}
