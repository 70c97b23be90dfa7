// How a file reaches the dialog besides the browse command: the program's
// command line and a drop on the window, each chosen as browsing would; and
// where the save dialog starts, beside the input or where the last symbol went.
#include <sys/stat.h>
#include <unistd.h>
#include <wx/dnd.h>
#include <wx/uiaction.h>

#include <cstdio>

#include <filesystem>

#include "main_dialog_fixture.h"

namespace {

using DialogHandOver = MainDialogTest;

// Hands files to the main dialog through ChooseStartupFile, a direct OnDropFiles call and a real
// mouse drag from a second process, then compares the path edit, size text and recorded messages
// with a table of cases. The last test clicks Generate instead and compares the folders in which
// the save dialogs start. The services object keeps its records from case to case, so tests that
// check them per case clear them first. The text below is expected both for an empty file and when
// there is no file to measure.
constexpr const char* noSize = "サイズが取得できません";

TEST_F(DialogHandOver, StartupFileIsChosenAsBrowsingWouldOrNotAtAll) {
    WriteBytes(temp / "hundred.bin", SeededBytes(100, 41));
    WriteBytes(temp / "empty.txt", {});
    std::filesystem::create_directories(temp.Path() / "folder");
    ASSERT_EQ(mkfifo((temp / "pipe").c_str(), 0600), 0);
    ASSERT_EQ(chdir(temp.Path().c_str()), 0);
    struct StartupCase {
        std::string argument;
        std::string path;  // shown in the edit
        std::string sizeText;
    };
    const StartupCase cases[] = {
        {temp / "hundred.bin", temp / "hundred.bin", "100 byte"},
        {"hundred.bin", temp / "hundred.bin", "100 byte"},  // from the current folder
        {"./hundred.bin", temp / "hundred.bin", "100 byte"},
        {temp / "empty.txt", temp / "empty.txt", noSize},  // as browsing to it shows
        {temp / "missing.bin", "", noSize},
        {temp / "folder", "", noSize},
        {temp / "pipe", "", noSize},  // not opened, so nothing blocks
    };
    for (const StartupCase& c : cases) {
        SCOPED_TRACE(c.argument);
        CMainDialog started(nullptr, services);
        started.ChooseStartupFile(c.argument);
        EXPECT_EQ(
            wxStaticCast(started.FindWindow(IDC_PATH_EDIT), wxTextCtrl)->GetValue().utf8_string(),
            c.path);
        EXPECT_EQ(
            wxStaticCast(started.FindWindow(IDC_SIZE_TEXT), wxStaticText)->GetLabel().utf8_string(),
            c.sizeText);
    }
    EXPECT_TRUE(services.messages.empty());
    EXPECT_TRUE(services.fileRequests.empty());
    EXPECT_EQ(generateSettings.inputData, nullptr);  // only the size was read
}

TEST_F(DialogHandOver, OneDroppedFileIsChosenSeveralOrAFolderAreRefused) {
    WriteBytes(temp / "kept.bin", SeededBytes(30, 42));
    WriteBytes(temp / "hundred.bin", SeededBytes(100, 43));
    WriteBytes(temp / "second.bin", SeededBytes(5, 44));
    std::filesystem::create_directories(temp.Path() / "folder");
    struct DropCase {
        const char* what;
        std::vector<std::string> names;
        bool accepted;
        std::string message;  // "" for none
        std::string path, sizeText;
    };
    const DropCase cases[] = {
        {"one file", {temp / "hundred.bin"}, true, "", temp / "hundred.bin", "100 byte"},
        {"two files",
         {temp / "hundred.bin", temp / "second.bin"},
         false,
         "ドロップできるファイルは一つだけです。",
         temp / "kept.bin",
         "30 byte"},
        {"a folder",
         {temp / "folder"},
         false,
         "フォルダーはエンコードできません。ファイルをドロップしてください。",
         temp / "kept.bin",
         "30 byte"},
        {"a file gone meanwhile", {temp / "gone.bin"}, true, "", temp / "gone.bin", noSize},
    };
    auto* target = dynamic_cast<wxFileDropTarget*>(dialog->GetDropTarget());
    ASSERT_NE(target, nullptr) << "the dialog takes no dropped files";
    for (const DropCase& c : cases) {
        SCOPED_TRACE(c.what);
        BrowseTo(temp / "kept.bin");
        services.messages.clear();
        wxArrayString names;
        for (const std::string& name : c.names) {
            names.Add(wxString(name.c_str(), *wxConvFileName));
        }
        EXPECT_EQ(target->OnDropFiles(10, 10, names), c.accepted);
        if (c.message.empty()) {
            EXPECT_TRUE(services.messages.empty());
        } else {
            ASSERT_EQ(services.messages.size(), 1u);
            EXPECT_EQ(services.messages[0].text, c.message);
            EXPECT_EQ(services.messages[0].style & wxYES_NO, 0);
        }
        EXPECT_EQ(PathText(), c.path);
        EXPECT_EQ(SizeText(), c.sizeText);
    }
}

// The same through the X server, as from a file manager: another program
// offers the files by XDND and the mouse carries them over the dialog.
TEST_F(DialogHandOver, FilesDraggedFromAnotherProgramArriveAsDropped) {
    WriteBytes(temp / "hundred.bin", SeededBytes(100, 46));
    WriteBytes(temp / "second.bin", SeededBytes(5, 47));
    std::filesystem::create_directories(temp.Path() / "folder");
    struct DragCase {
        const char* what;
        std::vector<std::string> paths;
        std::string message;  // "" for none
        std::string path;     // shown afterwards
    };
    const DragCase cases[] = {
        {"one file", {temp / "hundred.bin"}, "", temp / "hundred.bin"},
        {"two files",
         {temp / "hundred.bin", temp / "second.bin"},
         "ドロップできるファイルは一つだけです。",
         ""},
        {"a folder",
         {temp / "folder"},
         "フォルダーはエンコードできません。ファイルをドロップしてください。",
         ""},
    };
    wxUIActionSimulator mouse;
    const wxPoint source(690, 510);  // the middle of the source's window, off the dialog
    const wxPoint target = dialog->ClientToScreen(dialog->ConvertDialogToPixels(wxPoint(20, 100)));
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.what);
        wxStaticCast(dialog->FindWindow(IDC_PATH_EDIT), wxTextCtrl)->ChangeValue(wxString());
        services.messages.clear();
        std::string command = "timeout 20 '" + std::string(VANTREL_DRAG_SOURCE) + "' 650 470";
        for (const std::string& path : c.paths) {
            command += " '" + path + "'";
        }
        FILE* dragSource = popen(command.c_str(), "r");
        ASSERT_NE(dragSource, nullptr);
        char ready[16] = {};
        ASSERT_NE(fgets(ready, sizeof ready, dragSource), nullptr) << "no drag source appeared";
        RunEventsFor(std::chrono::milliseconds(300));

        mouse.MouseMove(source);
        RunEventsFor(std::chrono::milliseconds(100));
        mouse.MouseDown();
        for (int step = 1; step <= 20; ++step) {
            mouse.MouseMove(source + (target - source) * step / 20);
            RunEventsFor(std::chrono::milliseconds(30));
        }
        RunEventsFor(std::chrono::milliseconds(200));
        mouse.MouseUp();
        if (c.message.empty()) {
            EXPECT_TRUE(PollUntil([&] { return PathText() == c.path; })) << PathText();
            EXPECT_EQ(SizeText(), "100 byte");
        } else {
            EXPECT_TRUE(PollUntil([&] { return !services.messages.empty(); }));
            ASSERT_EQ(services.messages.size(), 1u);
            EXPECT_EQ(services.messages[0].text, c.message);
            EXPECT_EQ(PathText(), c.path);
        }
        RunEventsFor(std::chrono::milliseconds(100));
        EXPECT_EQ(pclose(dragSource), 0) << "the drag did not end";
    }
}

TEST_F(DialogHandOver, SaveDialogStartsWhereTheLastSymbolWentElseBesideTheInput) {
    for (const char* folder : {"input", "symbols", "other"}) {
        std::filesystem::create_directories(temp.Path() / folder);
    }
    const std::string input = temp / "input/report.pdf";
    WriteBytes(input, SeededBytes(100, 45));
    WriteBytes(temp / "other/taken.bmp", {1, 2, 3});
    BrowseTo(input);
    struct SaveCase {
        const char* what;
        std::vector<FileDialogAnswer> answers;  // then cancelled
        std::vector<std::string> startFolders;  // one for each save dialog shown
    };
    const SaveCase cases[] = {
        {"first symbol", {Chosen(temp / "symbols/first.bmp")}, {temp / "input"}},
        {"after it", {Chosen(temp / "no/such/folder/x.bmp")}, {temp / "symbols"}},
        {"a failed write moves nothing", {}, {temp / "symbols"}},
        // Declining to overwrite asks again in the folder the user was in.
        {"asked again", {Chosen(temp / "other/taken.bmp")}, {temp / "symbols", temp / "other"}},
    };
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(c.what);
        services.fileRequests.clear();
        services.fileAnswers.assign(c.answers.begin(), c.answers.end());
        Click(IDC_GENERATE);
        std::vector<std::string> folders;
        for (const FileDialogRequest& request : services.fileRequests) {
            folders.push_back(request.initialFolder);
        }
        ASSERT_FALSE(services.fileRequests.empty());
        EXPECT_EQ(services.fileRequests[0].initialFileName, "report.pdf_QRCODE");
        EXPECT_EQ(folders, c.startFolders);
    }
    EXPECT_TRUE(std::filesystem::exists(temp / "symbols/first.bmp"));
    EXPECT_EQ(ReadBytes(temp / "other/taken.bmp"), (std::vector<std::uint8_t>{1, 2, 3}));
}

}  // namespace
