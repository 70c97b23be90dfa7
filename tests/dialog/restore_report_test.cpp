// The text of the desktop restore's one box: a first line in the dialog's
// language for the tool's exit status, then the tool's own lines without its
// name.
#include <gtest/gtest.h>
#include <wx/defs.h>

#include <filesystem>

#include "desktop_restore.h"
#include "fake_dialog_services.h"
#include "ui_test_support.h"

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

// The whole restore with the real tool and the dialogs' seam: an image
// chosen when none is given, and a taken name replaced only on a yes.
TEST(DialogRestore, ReplacesATakenNameOnlyWhenTheUserSaysSo) {
    struct ReplaceCase {
        const char* what;
        bool given;         // the image is on the command line, else chosen
        bool taken;         // notes.bin holds other bytes before the run
        int answer;         // to the question, when one is asked
        int status;         // RunDesktopRestore's
        bool restored;      // notes.bin holds the symbol's bytes after it
        const char* boxes;  // the captions' kinds: Q a question, I an information, W a warning
    };
    const ReplaceCase cases[] = {
        {"free name", true, false, 0, 0, true, "I"},
        {"chosen in the chooser", false, false, 0, 0, true, "I"},
        {"taken, kept", true, true, wxNO, 73, false, "Q"},
        {"taken, replaced", true, true, wxYES, 0, true, "QI"},
    };
    const std::string tool =
        (std::filesystem::path(ProgramPath()).parent_path() / "vantrel-cli").string();
    for (const ReplaceCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir temp;
        const std::vector<std::uint8_t> contents = SeededBytes(400, 31);
        WriteBytes(temp / "original.bin", contents);
        const std::string image = temp / "notes.bin_QRCODE.bmp";
        ASSERT_EQ(CommandOutput("'" + tool + "' '" + (temp / "original.bin") + "' -o '" + image +
                                "' >/dev/null 2>&1; echo $?"),
                  "0");
        const std::vector<std::uint8_t> other = SeededBytes(30, 32);
        if (c.taken) {
            WriteBytes(temp / "notes.bin", other);
        }
        FakeDialogServices services;
        services.messageAnswers = {c.answer};
        std::vector<std::string> images;
        if (c.given) {
            images.push_back(image);
        } else {
            services.fileAnswers = {Chosen(image)};
        }
        EXPECT_EQ(RunDesktopRestore(services, images, tool), c.status);
        EXPECT_EQ(ReadBytes(temp / "notes.bin"), c.restored ? contents : other);
        std::string kinds;
        for (const RecordedMessage& message : services.messages) {
            EXPECT_EQ(message.caption, "Vantrel 復元");
            kinds += (message.style & wxYES_NO) != 0         ? 'Q'
                     : (message.style & wxICON_WARNING) != 0 ? 'W'
                                                             : 'I';
        }
        EXPECT_EQ(kinds, c.boxes);
        // The tool's own line in the dialog's language, whatever the test's locale.
        if (c.restored) {
            EXPECT_NE(services.messages.back().text.find("復元しました: " + (temp / "notes.bin")),
                      std::string::npos)
                << services.messages.back().text;
        }
        if (kinds.front() == 'Q') {
            EXPECT_NE(services.messages.front().style & wxNO_DEFAULT, 0) << "yes by default";
        }
    }
}

// From the launcher's menu the chooser takes several images at once: each
// gives its file back, in one run and one box.
TEST(DialogRestore, RestoresEveryImageChosenTogether) {
    const std::string tool =
        (std::filesystem::path(ProgramPath()).parent_path() / "vantrel-cli").string();
    TempDir temp;
    std::vector<std::string> images;
    for (const char* name : {"first.bin", "second.bin"}) {
        WriteBytes(temp / (std::string("in-") + name), SeededBytes(200, name[0]));
        images.push_back(temp / (std::string(name) + "_QRCODE.bmp"));
        ASSERT_EQ(CommandOutput("'" + tool + "' '" + (temp / (std::string("in-") + name)) +
                                "' -o '" + images.back() + "' >/dev/null 2>&1; echo $?"),
                  "0");
    }
    FakeDialogServices services;
    services.fileAnswers = {ChosenAll(images)};
    EXPECT_EQ(RunDesktopRestore(services, {}, tool), 0);
    ASSERT_EQ(services.fileRequests.size(), 1u);
    EXPECT_TRUE(services.fileRequests.front().multiple);
    for (const char* name : {"first.bin", "second.bin"}) {
        EXPECT_EQ(ReadBytes(temp / name), SeededBytes(200, name[0])) << name;
    }
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_NE(services.messages.front().text.find("second.bin"), std::string::npos);
}

}  // namespace
