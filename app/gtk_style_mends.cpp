#include "gtk_style_mends.h"

#include <gtk/gtk.h>
#include <wx/dialog.h>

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

}  // namespace

void ApplyDialogStyleMends(wxDialog& dialog) {
    GtkWidget* widget = dialog.GetHandle();
    if (widget == nullptr) {
        return;
    }
    gtk_widget_set_name(widget, dialogWidgetName);
    InstallStyleSheet(gtk_widget_get_screen(widget));
}
