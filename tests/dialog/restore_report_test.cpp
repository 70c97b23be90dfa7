// The text of the desktop restore's one box: a first line in the dialog's
// language for the tool's exit status, then the tool's own lines without its
// name.
#include <gtest/gtest.h>

#include "desktop_restore.h"

namespace {

TEST(DialogRestoreReport, SaysWhatTheToolDidInTheDialogsLanguage) {
    struct ReportCase {
        const char* what;
        ProgramRun run;
        const char* text;
    };
    const ReportCase cases[] = {
        {"restored",
         {true, 0, "復元しました: /home/u/notes.bin (700 byte)\n", "", ""},
         "ファイルを復元しました。\n\n復元しました: /home/u/notes.bin (700 byte)"},
        {"two images restored",
         {true, 0, "復元しました: /a/one.bin (1 byte)\n復元しました: /a/two.bin (2 byte)\n", "",
          ""},
         "ファイルを復元しました。\n\n復元しました: /a/one.bin (1 byte)\n復元しました: /a/two.bin "
         "(2 byte)"},
        {"no symbol",
         {true, 66, "", "vantrel-cli: /a/blank.png: ＱＲコードが見つかりません\n", ""},
         "画像にＱＲコードが見つかりません。\n\n/a/blank.png: ＱＲコードが見つかりません"},
        {"the output exists",
         {true, 73, "", "vantrel-cli: /a/notes.bin: すでに存在します\n", ""},
         "同じ名前のファイルがすでにあるので、復元しませんでした。\n\n/a/notes.bin: "
         "すでに存在します"},
        {"a status the tool does not document, said nothing",
         {true, 9, "", "", ""},
         "復元できませんでした。"},
        {"ended by a signal, with a line of its own",
         {true, -1, "", "something the tool said\n\n", ""},
         "復元できませんでした。\n\nsomething the tool said"},
        {"the tool is missing",
         {false, -1, "", "", "No such file or directory"},
         "vantrel-cli を起動できません: No such file or directory"},
    };
    for (const ReportCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RestoreReportText(c.run), c.text);
    }
}

}  // namespace
