#include "desktop_launcher.h"

#include <gio/gio.h>

#include <memory>

namespace {

struct GFreeDeleter {
    void operator()(gchar* text) const { g_free(text); }
};
using OwnedText = std::unique_ptr<gchar, GFreeDeleter>;

// Hands the reason on, if anyone asked for it, and frees it.
bool Failed(GError*& reason, std::string* error) {
    if (error != nullptr) {
        *error = reason != nullptr ? reason->message : "";
    }
    g_clear_error(&reason);
    return false;
}

}  // namespace

bool OpenWithDefaultApplication(const std::string& path, std::string* error) {
    GError* reason = nullptr;
    if (path.empty()) {
        return Failed(reason, error);
    }
    // A file: URI carries the name byte for byte, so quotes, blanks and shell
    // characters in it stay part of the name; GIO spawns the handler directly.
    const OwnedText absolute(g_canonicalize_filename(path.c_str(), nullptr));
    const OwnedText uri(g_filename_to_uri(absolute.get(), nullptr, &reason));
    if (!uri || g_app_info_launch_default_for_uri(uri.get(), nullptr, &reason) == FALSE) {
        return Failed(reason, error);
    }
    return true;
}
