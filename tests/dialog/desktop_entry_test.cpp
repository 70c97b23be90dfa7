// The files a desktop finds the program by: its desktop entry, read with
// GLib's own key-file parser, and the icon theme's images of icon 128.
#include <glib.h>
#include <gtest/gtest.h>

#include <string>

#include "ui_test_support.h"

namespace {

const std::string share = VANTREL_SHARE_DIR;

TEST(DialogDesktopEntry, NamesTheProgramItsIconAndVersion) {
    GKeyFile* entry = g_key_file_new();
    GError* error = nullptr;
    ASSERT_TRUE(g_key_file_load_from_file(entry, (share + "/applications/vantrel.desktop").c_str(),
                                          G_KEY_FILE_KEEP_TRANSLATIONS, &error))
        << (error != nullptr ? error->message : "");
    const auto text = [&](const char* key, const char* locale) {
        gchar* value =
            locale != nullptr
                ? g_key_file_get_locale_string(entry, "Desktop Entry", key, locale, nullptr)
                : g_key_file_get_string(entry, "Desktop Entry", key, nullptr);
        std::string result = value != nullptr ? value : "<missing>";
        g_free(value);
        return result;
    };
    EXPECT_EQ(text("Type", nullptr), "Application");
    EXPECT_EQ(text("Name", nullptr), "Vantrel");
    EXPECT_EQ(text("Name", "ja"), "Vantrel ｱﾌﾟﾘｹｰｼｮﾝ");
    EXPECT_NE(text("Comment", "ja"), text("Comment", nullptr));  // a Japanese comment of its own
    EXPECT_EQ(text("Exec", nullptr), "vantrel");
    EXPECT_EQ(text("Icon", nullptr), "vantrel");
    EXPECT_EQ(text("X-Vantrel-Version", nullptr), VANTREL_PROJECT_VERSION);
    g_key_file_free(entry);
}

TEST(DialogDesktopEntry, IconThemeHoldsBothImagesOfIcon128) {
    for (const int size : {32, 16}) {
        const std::string folder = std::to_string(size) + "x" + std::to_string(size);
        EXPECT_EQ(PngSize(share + "/icons/hicolor/" + folder + "/apps/vantrel.png"),
                  wxSize(size, size));
    }
}

}  // namespace
