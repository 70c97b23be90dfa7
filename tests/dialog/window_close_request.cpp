// Kept apart: Xlib's macros (None, Bool, Status) clash with other headers.
#include <X11/Xlib.h>

#include "ui_test_support.h"

void RequestWindowClose(unsigned long xWindow) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return;
    }
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = xWindow;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the message to the client that created the
    // window. XCloseDisplay then flushes the request, so no separate XFlush is needed.
    XSendEvent(display, xWindow, False, NoEventMask, &event);
    XCloseDisplay(display);
}
