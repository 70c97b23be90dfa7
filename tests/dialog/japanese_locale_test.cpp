// Under a Japanese locale (LANG=ja_JP.UTF-8, set for this test program by the
// build) the toolkit's own buttons in the file chooser and the message boxes
// are Japanese too, while the program's own texts stay as they are.
#include <clocale>
#include <cstring>

#include "main_dialog_fixture.h"
#include "resources/dialog_texts.h"

namespace {

// Opens the toolkit's file chooser and message box through the real desktop services and reads
// their button labels while they are on screen. LabelsOf starts a timed script first, because the
// call that shows a dialog blocks until the script answers it. SetUp checks that the message
// locale is Japanese before the dialog is made, so a wrong environment is reported as such and not
// as wrong labels. The last test covers the main dialog's own texts, which do not depend on the
// locale.
constexpr int gtkResponseCancel = -6;
constexpr int gtkResponseNo = -9;

class DialogJapanese : public MainDialogTest {
  protected:
    void SetUp() override {
        // A null locale only asks for the current setting and changes nothing.
        const char* messages = std::setlocale(LC_MESSAGES, nullptr);
        ASSERT_NE(messages, nullptr);
        // Comparing five characters accepts any encoding suffix, such as ja_JP.UTF-8 or
        // ja_JP.utf8.
        ASSERT_EQ(std::strncmp(messages, "ja_JP", 5), 0)
            << "the locale is " << messages << ", not Japanese";
        MainDialogTest::SetUp();
    }

    // Shows one of the toolkit's dialogs through `show` and returns its title
    // and button labels, read from its widget tree; saves a screenshot.
    std::vector<std::string> LabelsOf(ShownDialog kind, const std::function<void()>& show,
                                      const std::string& screenshot, int response,
                                      std::string& title) {
        std::vector<std::string> labels;
        TimedScript script;
        // Waits for the window, then runs events for 600 ms so it can finish drawing before the
        // screenshot.
        script.Add([&] { return ShownWindow(kind) != 0; },
                   [] { RunEventsFor(std::chrono::milliseconds(600)); });
        // Labels, title and screenshot are taken before the response, since answering closes the
        // dialog they are read from.
        script.Add({}, [&] {
            labels = ShownButtonLabels(kind);
            title = ShownDialogTitle(kind);
            EXPECT_TRUE(TakeScreenshot(ShownWindow(kind), ScreenshotFolder() + "/" + screenshot));
            RespondToShownDialog(kind, response);
        });
        script.Begin();
        show();
        // Tells a script that never got to its end from a dialog that truly has no buttons; both
        // would give an empty list.
        EXPECT_TRUE(script.Finished());
        return labels;
    }

    // Compares whole labels, so the underscore that marks GTK's mnemonic must be part of the text.
    static bool Has(const std::vector<std::string>& labels, const std::string& label) {
        return std::find(labels.begin(), labels.end(), label) != labels.end();
    }
};

TEST_F(DialogJapanese, SaveDialogButtonsAreJapanese) {
    const FileDialogRequest save = ReportSaveRequest();
    std::string title;
    const std::vector<std::string> labels = LabelsOf(
        ShownDialog::FileChooser, [&] { DesktopDialogServices().ShowFileDialog(dialog, save); },
        "save_dialog_ja.png", gtkResponseCancel, title);
    EXPECT_TRUE(Has(labels, "キャンセル(_C)")) << testing::PrintToString(labels);
    EXPECT_TRUE(Has(labels, "保存(_S)")) << testing::PrintToString(labels);
    // The English labels must be absent as well, which rules out a dialog showing both.
    EXPECT_FALSE(Has(labels, "_Cancel"));
    EXPECT_FALSE(Has(labels, "_Save"));
    EXPECT_EQ(title, "名前を付けて保存");  // the program's own
}

TEST_F(DialogJapanese, OverwriteQuestionAnswersAreJapanese) {
    std::string title;
    const std::vector<std::string> labels = LabelsOf(
        ShownDialog::MessageBox,
        [&] {
            DesktopDialogServices().ShowMessageBox(
                dialog, wxString::FromUTF8("symbol.bmp は既に存在します。\n上書きしますか?"),
                wxString::FromUTF8(saveDialogTitle), wxYES_NO | wxNO_DEFAULT | wxICON_WARNING);
        },
        "overwrite_question_ja.png", gtkResponseNo, title);
    EXPECT_TRUE(Has(labels, "いいえ(_N)")) << testing::PrintToString(labels);
    EXPECT_TRUE(Has(labels, "はい(_Y)")) << testing::PrintToString(labels);
    EXPECT_EQ(title, "名前を付けて保存");
}

TEST_F(DialogJapanese, TheProgramsOwnTextsStayAsTheyAre) {
    EXPECT_EQ(Get<wxButton>(IDC_GENERATE).GetLabel().utf8_string(), "QRcode生成(&M)");
    EXPECT_EQ(Get<wxButton>(IDCANCEL).GetLabel().utf8_string(), "終了(&X)");
    // Position 2 is the third entry, after one other entry and the separator.
    EXPECT_EQ(dialog->GetSystemMenu().FindItemByPosition(2)->GetItemLabel().utf8_string(),
              "ﾊﾞｰｼﾞｮﾝ情報(Vantrel) (&A)...");
    const std::string input = temp / "hundred.bin";
    WriteBytes(input, SeededBytes(100, 51));
    BrowseTo(input);
    EXPECT_EQ(SizeText(), "100 byte");
}

}  // namespace
