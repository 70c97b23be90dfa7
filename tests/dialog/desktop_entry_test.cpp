// The files a desktop finds the program by: its desktop entry, read with
// GLib's own key-file parser and checked by the desktop's validator and
// application registry, and the icon theme's images of icon 128.
#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ui_test_support.h"

namespace {

const std::string share = VANTREL_SHARE_DIR;
const std::string entryPath = share + "/applications/vantrel.desktop";

TEST(DialogDesktopEntry, NamesTheProgramItsIconAndVersion) {
    GKeyFile* entry = g_key_file_new();
    GError* error = nullptr;
    ASSERT_TRUE(
        g_key_file_load_from_file(entry, entryPath.c_str(), G_KEY_FILE_KEEP_TRANSLATIONS, &error))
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
    // A file manager's "Open with" hands over one local file.
    EXPECT_EQ(text("Exec", nullptr), "vantrel %f");
    EXPECT_EQ(text("Icon", nullptr), "vantrel");
    EXPECT_EQ(text("X-Vantrel-Version", nullptr), VANTREL_PROJECT_VERSION);
    g_key_file_free(entry);
}

std::string ProgramFolder() {
    return std::filesystem::path(ProgramPath()).parent_path().string();
}

TEST(DialogDesktopEntry, PassesTheDesktopsValidator) {
    EXPECT_EQ(CommandOutput("desktop-file-validate '" + entryPath + "' 2>&1; echo status $?"),
              "status 0");
}

TEST(DialogDesktopEntry, IsOfferedForUntypedTextArchiveAndBitmapFiles) {
    TempDir data;
    const std::filesystem::path applications = data.path() / "applications";
    std::filesystem::create_directories(applications);
    std::filesystem::copy_file(entryPath, applications / "vantrel.desktop");
    // As an installation does: the registry reads types from the folder's index.
    ASSERT_EQ(CommandOutput("update-desktop-database '" + applications.string() +
                            "' 2>&1; echo status $?"),
              "status 0");
    for (const char* type : {"application/octet-stream", "text/plain", "text/x-csrc", "text/csv",
                             "application/x-lha", "image/bmp"}) {
        SCOPED_TRACE(type);
        const std::string handlers =
            // The registry lists only entries whose program is on the PATH.
            CommandOutput("PATH='" + ProgramFolder() + "':\"$PATH\" XDG_DATA_HOME='" +
                          data.path().string() + "' '" + VANTREL_LAUNCHER_PROBE + "' --handlers " +
                          type);
        EXPECT_NE(("\n" + handlers + "\n").find("\nvantrel.desktop\n"), std::string::npos)
            << handlers;
    }
}

TEST(DialogDesktopEntry, IconThemeHoldsBothImagesOfIcon128) {
    for (const int size : {32, 16}) {
        const std::string folder = std::to_string(size) + "x" + std::to_string(size);
        EXPECT_EQ(PngSize(share + "/icons/hicolor/" + folder + "/apps/vantrel.png"),
                  wxSize(size, size));
    }
}

}  // namespace
