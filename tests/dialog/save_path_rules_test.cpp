// The save and open dialogs' rules that the desktop's chooser leaves to us.
#include "save_path_rules.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* bitmapFilter = "Bitmapファイル(*.bmp)|*.bmp|その他(*.*)|*.*|";

TEST(DialogRules, InitialSaveNameKeepsTheInputsWholeLastComponent) {
    // Only the text after the last slash counts, and its extension stays in the name. A path that
    // ends in a slash has an empty last component, which leaves the suffix alone.
    const std::pair<const char*, const char*> cases[] = {
        {"/data/report.pdf", "report.pdf_QRCODE"},
        {"report.pdf", "report.pdf_QRCODE"},  // no folder: the whole path
        {"/data/archive.tar.gz", "archive.tar.gz_QRCODE"},
        {"/データ/報告書", "報告書_QRCODE"},
        {"/data/folder/", "_QRCODE"},
    };
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(InitialSaveFileName(input), expected) << input;
    }
}

TEST(DialogRules, DefaultExtensionOnlyForTheBitmapEntryAndBareNames) {
    struct ExtensionCase {
        const char* chosen;
        int filterIndex;
        const char* expected;
    };
    // A lone trailing dot or a leading dot does not count as an extension, so "symbol." becomes
    // "symbol..bmp" and ".hidden" becomes ".hidden.bmp". Any real extension is kept, whatever its
    // case.
    const ExtensionCase cases[] = {
        {"/out/report.pdf_QRCODE", 0, "/out/report.pdf_QRCODE.bmp"},
        {"/out/symbol", 0, "/out/symbol.bmp"},
        {"/out/symbol.bmp", 0, "/out/symbol.bmp"},
        {"/out/symbol.BMP", 0, "/out/symbol.BMP"},
        {"/out/symbol.png", 0, "/out/symbol.png"},
        {"/out/symbol.", 0, "/out/symbol..bmp"},
        {"/out/.hidden", 0, "/out/.hidden.bmp"},
        {"/out.d/symbol", 0, "/out.d/symbol.bmp"},  // a dot in a folder is no extension
        {"/out/symbol", 1, "/out/symbol"},          // all files: as chosen
        {"/out/symbol", 7, "/out/symbol"},          // no such entry
        {"", 0, ""},
    };
    for (const ExtensionCase& c : cases) {
        EXPECT_EQ(CompleteSavePath(c.chosen, bitmapFilter, c.filterIndex, "bmp"), c.expected)
            << c.chosen << " with entry " << c.filterIndex;
    }
}

TEST(DialogRules, ChooserWildcardMatchesEveryFileForAllFilesEntries) {
    // Only a *.* in pattern position turns into *; the same text inside a label stays. The closing
    // bar goes too.
    const std::pair<const char*, const char*> cases[] = {
        {bitmapFilter, "Bitmapファイル(*.bmp)|*.bmp|その他(*.*)|*"},
        {"全てのファイル(*.*)|*.*|", "全てのファイル(*.*)|*"},
        {"Text|*.txt", "Text|*.txt"},
        {"", ""},
    };
    for (const auto& [filter, expected] : cases) {
        EXPECT_EQ(ChooserWildcard(filter), expected) << filter;
    }
}

}  // namespace
