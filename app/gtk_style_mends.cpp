#include "gtk_style_mends.h"

#include <gtk/gtk.h>
#include <wx/dialog.h>

#include <algorithm>

namespace {

constexpr const char* dialogWidgetName = "vantrel-dialog";

// The theme's minimum heights and paddings are made for larger controls: in
// rectangles of 12 to 15 dialog units they would clip the text of the combo
// boxes, the edit and the buttons. Only our dialogs are affected.
constexpr const char* styleSheet = R"css(
#vantrel-dialog combobox button,
#vantrel-dialog button {
    min-height: 0;
    padding-top: 0;
    padding-bottom: 0;
}
#vantrel-dialog entry {
    min-height: 0;
    padding-top: 0;
    padding-bottom: 0;
}
)css";

void InstallStyleSheet(GdkScreen* screen) {
    static GdkScreen* installedOn = nullptr;
    if (screen == nullptr || screen == installedOn) {
        return;
    }
    GtkCssProvider* provider = gtk_css_provider_new();
    gtk_css_provider_load_from_data(provider, styleSheet, -1, nullptr);
    gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(provider),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(provider);  // the screen keeps its own reference
    installedOn = screen;
}

GdkRectangle WorkAreaUnder(GtkWidget* widget, GtkWidget* owner) {
    GdkDisplay* display = gtk_widget_get_display(widget);
    GdkWindow* ownerWindow = owner != nullptr ? gtk_widget_get_window(owner) : nullptr;
    GdkMonitor* monitor = ownerWindow != nullptr
                              ? gdk_display_get_monitor_at_window(display, ownerWindow)
                              : gdk_display_get_primary_monitor(display);
    if (monitor == nullptr) {
        monitor = gdk_display_get_monitor(display, 0);
    }
    GdkRectangle area{0, 0, 0, 0};
    if (monitor != nullptr) {
        gdk_monitor_get_workarea(monitor, &area);
    }
    return area;
}

// Runs after the chooser's own mapping, which is where it sets the size it
// wants; the window is then cut to the work area and centred.
void FitMappedChooser(GtkWidget* widget, gpointer ownerWidget) {
    auto* owner = static_cast<GtkWidget*>(ownerWidget);
    const GdkRectangle area = WorkAreaUnder(widget, owner);
    if (area.width <= 0 || area.height <= 0) {
        return;
    }
    // The window manager's frame, as large as the owner's, has to fit too.
    GdkRectangle ownerFrame = area;
    int frameWidth = 0;
    int frameHeight = 0;
    GdkWindow* ownerWindow = owner != nullptr ? gtk_widget_get_window(owner) : nullptr;
    if (ownerWindow != nullptr) {
        gdk_window_get_frame_extents(ownerWindow, &ownerFrame);
        frameWidth = std::max(0, ownerFrame.width - gdk_window_get_width(ownerWindow));
        frameHeight = std::max(0, ownerFrame.height - gdk_window_get_height(ownerWindow));
    }
    GtkWindow* window = GTK_WINDOW(widget);
    int width = 0;
    int height = 0;
    gtk_window_get_size(window, &width, &height);
    const int widest = area.width - frameWidth;
    const int highest = area.height - frameHeight;
    if (width > widest || height > highest) {
        width = std::min(width, widest);
        height = std::min(height, highest);
        gtk_window_resize(window, width, height);
    }

    // The frame centred on the owner's, then pushed back inside the work area.
    width += frameWidth;
    height += frameHeight;
    const int x = ownerFrame.x + (ownerFrame.width - width) / 2;
    const int y = ownerFrame.y + (ownerFrame.height - height) / 2;
    gtk_window_move(window, std::clamp(x, area.x, area.x + area.width - width),
                    std::clamp(y, area.y, area.y + area.height - height));
}

}  // namespace

void FitFileChooser(wxDialog& chooser, wxWindow* owner) {
    GtkWidget* widget = chooser.GetHandle();
    if (widget == nullptr) {
        return;
    }
    GtkWidget* ownerWidget = owner != nullptr ? owner->GetHandle() : nullptr;
    g_signal_connect_after(widget, "map", G_CALLBACK(FitMappedChooser), ownerWidget);
}

void ApplyDialogStyleMends(wxDialog& dialog) {
    GtkWidget* widget = dialog.GetHandle();
    if (widget == nullptr) {
        return;
    }
    gtk_widget_set_name(widget, dialogWidgetName);
    InstallStyleSheet(gtk_widget_get_screen(widget));
}
