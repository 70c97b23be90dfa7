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
const std::string restoreEntryPath = share + "/applications/vantrel-restore.desktop";

TEST(DialogDesktopEntry, NamesTheProgramItsIconAndVersion) {
    GKeyFile* entry = g_key_file_new();
    GError* error = nullptr;
    ASSERT_TRUE(
        g_key_file_load_from_file(entry, entryPath.c_str(), G_KEY_FILE_KEEP_TRANSLATIONS, &error))
        << (error != nullptr ? error->message : "");
    const auto text = [&](const char* key, const char* locale,
                          const char* group = "Desktop Entry") {
        gchar* value = locale != nullptr
                           ? g_key_file_get_locale_string(entry, group, key, locale, nullptr)
                           : g_key_file_get_string(entry, group, key, nullptr);
        std::string result = value != nullptr ? value : "<missing>";
        g_free(value);
        return result;
    };
    EXPECT_EQ(text("Type", nullptr), "Application");
    EXPECT_EQ(text("Name", nullptr), "Vantrel");
    EXPECT_EQ(text("Name", "ja"), "Vantrel アプリケーション");
    EXPECT_NE(text("Keywords", nullptr).find("QR Code;"), std::string::npos);
    EXPECT_NE(text("Keywords", "ja").find("QRコード;"), std::string::npos);
    EXPECT_NE(text("Comment", "ja"), text("Comment", nullptr));  // a Japanese comment of its own
    // A file manager's "Open with" hands over one local file.
    EXPECT_EQ(text("Exec", nullptr), "vantrel %f");
    EXPECT_EQ(text("Icon", nullptr), "vantrel");
    EXPECT_EQ(text("X-Vantrel-Version", nullptr), VANTREL_PROJECT_VERSION);
    // The launcher's menu restores a file, from images chosen then.
    EXPECT_EQ(text("Actions", nullptr), "restore;");
    EXPECT_EQ(text("Exec", nullptr, "Desktop Action restore"), "vantrel --restore");
    EXPECT_EQ(text("Name", "ja", "Desktop Action restore"), "ＱＲコードの画像からファイルを復元");
    g_key_file_free(entry);
}

std::string ProgramFolder() {
    return std::filesystem::path(ProgramPath()).parent_path().string();
}

TEST(DialogDesktopEntry, BothEntriesPassTheDesktopsValidator) {
    for (const std::string& path : {entryPath, restoreEntryPath}) {
        EXPECT_EQ(CommandOutput("desktop-file-validate '" + path + "' 2>&1; echo status $?"),
                  "status 0")
            << path;
    }
}

// "Open with" on a file offers the dialog for the files it makes symbols of,
// and the restore for the images people make of symbols.
TEST(DialogDesktopEntry, IsOfferedForTheFilesItMakesSymbolsOfAndRestoresFrom) {
    TempDir data;
    const std::filesystem::path applications = data.Path() / "applications";
    std::filesystem::create_directories(applications);
    std::filesystem::copy_file(entryPath, applications / "vantrel.desktop");
    std::filesystem::copy_file(restoreEntryPath, applications / "vantrel-restore.desktop");
    // As an installation does: the registry reads types from the folder's index.
    ASSERT_EQ(CommandOutput("update-desktop-database '" + applications.string() +
                            "' 2>&1; echo status $?"),
              "status 0");
    struct Offer {
        const char* type;
        bool dialog;   // vantrel.desktop is offered
        bool restore;  // vantrel-restore.desktop is offered
    };
    const Offer offers[] = {
        {"application/octet-stream", true, false},
        {"text/plain", true, false},
        {"text/x-csrc", true, false},
        {"text/csv", true, false},
        {"application/x-lha", true, false},
        {"image/bmp", true, true},
        {"image/png", false, true},
        {"image/jpeg", false, true},
        {"application/pdf", false, true},
    };
    for (const Offer& offer : offers) {
        SCOPED_TRACE(offer.type);
        const std::string handlers =
            // The registry lists only entries whose program is on the PATH.
            CommandOutput("PATH='" + ProgramFolder() + "':\"$PATH\" XDG_DATA_HOME='" +
                          data.Path().string() + "' '" + VANTREL_LAUNCHER_PROBE + "' --handlers " +
                          offer.type);
        const auto listed = [&](const std::string& id) {
            return ("\n" + handlers + "\n").find("\n" + id + "\n") != std::string::npos;
        };
        EXPECT_EQ(listed("vantrel.desktop"), offer.dialog) << handlers;
        EXPECT_EQ(listed("vantrel-restore.desktop"), offer.restore) << handlers;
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
