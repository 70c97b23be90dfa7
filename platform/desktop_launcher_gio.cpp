#include "desktop_launcher.h"

#include <gio/gio.h>

#include <memory>

namespace {

struct GFreeDeleter {
    void operator()(gchar* text) const { g_free(text); }
};
using OwnedText = std::unique_ptr<gchar, GFreeDeleter>;

}  // namespace

bool OpenWithDefaultApplication(const std::string& path) {
    if (path.empty()) {
        return false;
    }
    // A file: URI carries the name byte for byte, so quotes, blanks and shell
    // characters in it stay part of the name; GIO spawns the handler directly.
    const OwnedText absolute(g_canonicalize_filename(path.c_str(), nullptr));
    GError* error = nullptr;
    const OwnedText uri(g_filename_to_uri(absolute.get(), nullptr, &error));
    if (!uri) {
        g_clear_error(&error);
        return false;
    }
    const gboolean launched = g_app_info_launch_default_for_uri(uri.get(), nullptr, &error);
    g_clear_error(&error);
    return launched != FALSE;
}
