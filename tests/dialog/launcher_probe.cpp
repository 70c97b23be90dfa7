// Tests run this in a fresh process so the desktop's application registry is
// read anew.
//   dialog_launcher_probe FILE: opens FILE with the desktop's default
//     application and exits 0 when one was started, else prints the
//     launcher's reason and exits 1.
//   dialog_launcher_probe --handlers TYPE: prints the ids of the applications
//     a file manager offers for TYPE, one a line, those for its parent types
//     included.
#include <gio/gio.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "desktop_launcher.h"

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--handlers") == 0) {
        GList* handlers = g_app_info_get_all_for_type(argv[2]);
        for (GList* item = handlers; item != nullptr; item = item->next) {
            std::printf("%s\n", g_app_info_get_id(G_APP_INFO(item->data)));
        }
        g_list_free_full(handlers, g_object_unref);
        return 0;
    }
    std::string error;
    if (argc == 2 && OpenWithDefaultApplication(argv[1], &error)) {
        return 0;
    }
    std::printf("%s", error.c_str());
    return 1;
}
