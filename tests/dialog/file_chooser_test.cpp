// The desktop's own file chooser behind the seam: what it returns for the
// save and open requests of the main dialog, driven by keys.
#include <unistd.h>
#include <wx/filedlg.h>
#include <wx/uiaction.h>

#include <filesystem>

#include "main_dialog_fixture.h"
#include "resources/dialog_texts.h"

namespace {

// Each test runs the real chooser through ShowFileDialog, which returns only once the chooser has
// closed, so a TimedScript is begun beforehand to act while that call is still running. The
// script's first step waits for a chooser window and gives it 600 ms to settle; the second reads
// the chooser's state or presses the keys that end it. Results are compared after the call
// returns, from locals that the steps fill by reference.
class DialogChooser : public MainDialogTest {
  protected:
    void SetUp() override {
        MainDialogTest::SetUp();
        // The chooser starts in the current folder.
        ASSERT_EQ(chdir(temp.Path().c_str()), 0);
    }

    // Shows the real chooser for `request`, presses `keys` once it is up,
    // saves a screenshot when `screenshot` is given, and returns its answer.
    FileDialogAnswer Answer(const FileDialogRequest& request, const std::vector<int>& presses,
                            const std::string& screenshot = {}) {
        TimedScript script;
        unsigned long chooser = 0;
        // The assignment inside the condition keeps the window for the screenshot in the next
        // step; 0 means that no chooser is up yet.
        script.Add([&] { return (chooser = ShownFileChooser()) != 0; },
                   [] { RunEventsFor(std::chrono::milliseconds(600)); });
        script.Add({}, [&] {
            // Taken before the keys, because Return or Escape closes the window.
            if (!screenshot.empty()) {
                TakeScreenshot(chooser, ScreenshotFolder() + "/" + screenshot);
            }
            wxUIActionSimulator keys;
            for (const int key : presses) {
                keys.Char(key);
            }
        });
        script.Begin();
        FileDialogAnswer answer = DesktopDialogServices().ShowFileDialog(dialog, request);
        // Without this check, a chooser that closed before the keys were sent could pass for one
        // that they cancelled.
        EXPECT_TRUE(script.Finished());
        return answer;
    }
};

FileDialogRequest SaveRequest() {
    FileDialogRequest request;
    request.save = true;
    request.defaultExtension = saveDialogDefaultExtension;
    // The name lacks .bmp on purpose, so that an extension added by the chooser would show in the
    // returned path.
    request.initialFileName = "report.pdf_QRCODE";
    request.filter = saveDialogFilter;
    return request;
}

TEST_F(DialogChooser, SaveReturnsTheNameAsTypedWithTheBitmapEntry) {
    // Return alone accepts the proposed name. The request names no folder, so the path lies in the
    // current one, which SetUp made the test's own.
    const FileDialogAnswer answer = Answer(SaveRequest(), {WXK_RETURN}, "save_dialog.png");
    EXPECT_TRUE(answer.accepted);
    // The chooser adds no extension of its own: the dialog must.
    EXPECT_EQ(answer.path, temp / "report.pdf_QRCODE");
    EXPECT_EQ(answer.filterIndex, 0);
}

TEST_F(DialogChooser, BothChoosersStartInTheFolderAskedFor) {
    std::filesystem::create_directories(temp.Path() / "symbols");
    FileDialogRequest open;
    open.filter = openDialogFilter;
    // Taken by value, since each round sets the folder on its own copy.
    for (FileDialogRequest request : {SaveRequest(), open}) {
        SCOPED_TRACE(request.save ? "save" : "open");
        request.initialFolder = temp / "symbols";
        std::string folder;
        TimedScript script;
        script.Add([] { return ShownFileChooser() != 0; },
                   [] { RunEventsFor(std::chrono::milliseconds(600)); });
        script.Add({}, [&] {
            // Read before Escape, while there is still a chooser to ask.
            folder = ShownChooserFolder();
            wxUIActionSimulator().Char(WXK_ESCAPE);
        });
        script.Begin();
        DesktopDialogServices().ShowFileDialog(dialog, request);
        EXPECT_EQ(folder, temp / "symbols");  // not the current folder
    }
}

TEST_F(DialogChooser, EscapeCancelsBothChoosers) {
    FileDialogRequest open;
    open.filter = openDialogFilter;
    for (const FileDialogRequest& request : {SaveRequest(), open}) {
        SCOPED_TRACE(request.save ? "save" : "open");
        const FileDialogAnswer answer = Answer(request, {WXK_ESCAPE});
        EXPECT_FALSE(answer.accepted);
        // Holds for the save request too, although it proposed a name.
        EXPECT_EQ(answer.path, "");
    }
}

TEST_F(DialogChooser, FiltersKeepTheirTextsAndAllFilesMatchesEveryName) {
    using Filters = std::vector<std::pair<std::string, bool>>;
    struct FilterCase {
        FileDialogRequest request;
        const char* fileName;
        Filters expected;
    };
    FileDialogRequest open;
    open.filter = openDialogFilter;
    // README has no dot, so *.* read as a literal pattern would miss it; the entry must still
    // match, while *.bmp matches only symbol.bmp.
    const FilterCase cases[] = {
        {SaveRequest(), "README", {{"Bitmapファイル(*.bmp)", false}, {"その他(*.*)", true}}},
        {SaveRequest(), "symbol.bmp", {{"Bitmapファイル(*.bmp)", true}, {"その他(*.*)", true}}},
        {open, "README", {{"全てのファイル(*.*)", true}}},
        {open, "report.pdf", {{"全てのファイル(*.*)", true}}},
    };
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.fileName);
        Filters seen;
        TimedScript script;
        script.Add([] { return ShownFileChooser() != 0; },
                   [] { RunEventsFor(std::chrono::milliseconds(600)); });  // let it settle
        script.Add({}, [&] {
            for (const ChooserFilter& filter : ShownChooserFilters(c.fileName)) {
                seen.emplace_back(filter.name, filter.matches);
            }
            wxUIActionSimulator().Char(WXK_ESCAPE);
        });
        script.Begin();
        DesktopDialogServices().ShowFileDialog(dialog, c.request);
        // Compares whole lists, so a missing, extra or reordered entry fails as well, and so does
        // a list left empty by a script that never ran.
        EXPECT_EQ(seen, c.expected);
    }
}

}  // namespace
