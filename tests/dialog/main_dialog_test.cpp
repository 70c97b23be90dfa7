// The main dialog's controls, its browse and view commands, the system menu
// and the steps of the generate command that end before anything is encoded.
#include <wx/menu.h>

#include "main_dialog_fixture.h"

namespace {

using DialogMain = MainDialogTest;

// Compares the dialog with a table of its template, then drives the browse, generate and view
// buttons and the system menu. File choices are queued in the fake services, which record the
// requests, messages and launches that the tests read back; an empty queue stands for a cancelled
// dialog. The global generateSettings is shared by the commands, so tests plant values in it to
// see whether a command touched them, and the fixture resets it after each test. Nothing here
// writes a symbol: the commands end before encoding.
struct ControlRect {
    // An id of -1 marks a plain label, whose actual id is not compared.
    int id;
    const char* className;
    // Null for the combos, whose label is not compared.
    const char* text;
    int x, y, width, height;  // dialog units
};

// Template 102 in its order, which is also the tab order.
const ControlRect templateControls[] = {
    {-1, "wxStaticText", "エンコード対象ファイル  Size :", 9, 9, 87, 8},
    {IDC_SIZE_TEXT, "wxStaticText", "", 94, 9, 105, 8},
    {IDC_PATH_EDIT, "wxTextCtrl", "", 7, 20, 131, 12},
    {IDC_BROWSE, "wxButton", "指定(&C)", 141, 20, 37, 12},
    {-1, "wxStaticText", "モジュールサイズ", 9, 40, 52, 8},
    {IDC_MODULE_SIZE_COMBO, "wxChoice", nullptr, 74, 37, 66, 0},
    {-1, "wxStaticText", "誤り訂正レベル", 9, 59, 46, 8},
    {IDC_LEVEL_COMBO, "wxChoice", nullptr, 74, 56, 66, 0},
    {-1, "wxStaticText", "型番(オート拡張付)", 9, 79, 57, 8},
    {IDC_VERSION_COMBO, "wxChoice", nullptr, 74, 75, 66, 0},
    {IDC_GENERATE, "wxButton", "QRcode生成(&M)", 143, 37, 56, 15},
    {IDC_VIEW_SYMBOL, "wxButton", "シンボル閲覧(&V)", 83, 92, 56, 15},
    {IDCANCEL, "wxButton", "終了(&X)", 143, 92, 56, 15},
    {IDC_LHA_CHECK, "wxCheckBox", "LHA-QR生成(&L)", 142, 57, 57, 14},
};

// Walks the table and the dialog's children in step. The children are listed in creation order,
// which is also the order Tab follows, so a control created out of place fails even if it sits at
// the right spot.
TEST_F(DialogMain, ControlsFollowTemplateInTabOrder) {
    EXPECT_EQ(dialog->GetTitle().utf8_string(), "Vantrel");
    // Sizes are converted from dialog units, which depend on the dialog's font, so the font
    // checked next matters to every rectangle below.
    EXPECT_EQ(dialog->GetClientSize(), dialog->ConvertDialogToPixels(wxSize(206, 115)));
    EXPECT_EQ(dialog->GetFont().GetFaceName(), "IPAPGothic");

    const wxWindowList& children = dialog->GetChildren();
    // Fatal on purpose: with fewer children than table rows the iterator would run past the end.
    ASSERT_EQ(children.size(), std::size(templateControls));
    auto child = children.begin();
    for (const ControlRect& expected : templateControls) {
        wxWindow* control = *child++;
        SCOPED_TRACE(expected.text != nullptr ? expected.text : expected.className);
        EXPECT_STREQ(control->GetClassInfo()->GetClassName(), wxString(expected.className));
        if (expected.id != -1) {
            EXPECT_EQ(control->GetId(), expected.id);
        }
        // A text control holds its content as a value and not as a label; the path's starting
        // value is checked in StartsWithTheInitialSelections.
        if (expected.text != nullptr && expected.id != IDC_PATH_EDIT) {
            EXPECT_EQ(control->GetLabel().utf8_string(), expected.text);
        }
        EXPECT_EQ(control->GetPosition(),
                  dialog->ConvertDialogToPixels(wxPoint(expected.x, expected.y)));
        const wxSize size = dialog->ConvertDialogToPixels(wxSize(expected.width, expected.height));
        // The checkbox may grow beyond its template width of 57 units when its text needs more
        // room, so only lower bounds are checked.
        if (expected.id == IDC_LHA_CHECK) {
            EXPECT_GE(control->GetSize().x, size.x);  // at least its natural width
            EXPECT_GE(control->GetSize().x, control->GetBestSize().x);
        } else if (expected.height > 0) {
            // The combos have height 0 in the table and skip this check, so neither their height
            // nor their width is compared.
            EXPECT_EQ(control->GetSize(), size);
        }
    }
}

TEST_F(DialogMain, EveryControlFitsItsContent) {
    ExpectContentFits(*dialog);
}

TEST_F(DialogMain, StartsWithTheInitialSelections) {
    struct ComboCase {
        int id;
        std::vector<std::string> items;
        int selection;
    };
    std::vector<std::string> sizes, versions;
    // Items count from 1 and selections from 0, so the initial module size selection 1 is the item
    // 2, while version selection 0 is version 1.
    for (int i = 1; i <= 20; ++i) {
        sizes.push_back(std::to_string(i));
    }
    for (int i = 1; i <= 40; ++i) {
        versions.push_back(std::to_string(i));
    }
    const ComboCase combos[] = {
        {IDC_MODULE_SIZE_COMBO, sizes, 1},
        {IDC_LEVEL_COMBO, {"L (7%)", "M (15%)", "Q (25%)", "H (30%)"}, 0},
        {IDC_VERSION_COMBO, versions, 0},
    };
    for (const ComboCase& combo : combos) {
        SCOPED_TRACE(combo.id);
        wxChoice& choice = Get<wxChoice>(combo.id);
        std::vector<std::string> items;
        for (const wxString& item : choice.GetStrings()) {
            items.push_back(item.utf8_string());
        }
        EXPECT_EQ(items, combo.items);
        EXPECT_EQ(choice.GetSelection(), combo.selection);
    }
    EXPECT_FALSE(Get<wxCheckBox>(IDC_LHA_CHECK).GetValue());
    EXPECT_EQ(PathText(), "");
    EXPECT_EQ(SizeText(), "");
    EXPECT_FALSE(Get<wxTextCtrl>(IDC_PATH_EDIT).IsEditable());
    EXPECT_EQ(dialog->GetDefaultItem(), dialog->FindWindow(IDC_GENERATE));
    EXPECT_EQ(dialog->GetEscapeId(), IDCANCEL);
    // The process's record is as it starts.
    EXPECT_EQ(generateSettings.inputData, nullptr);
    // Holds in any test order, because the fixture puts the record back after each test.
    EXPECT_EQ(generateSettings.inputLength, 0u);
    EXPECT_EQ(generateSettings.outputPath, "");
}

TEST_F(DialogMain, BrowseShowsPathAndSize) {
    struct BrowseCase {
        const char* name;
        std::size_t bytes;  // SIZE_MAX: no file at all
        const char* sizeText;
    };
    // An empty file and a missing one give the same size text, and in both cases the chosen path
    // is still shown.
    const BrowseCase cases[] = {
        {"hundred.bin", 100, "100 byte"},
        {"空のファイル.txt", 0, "サイズが取得できません"},
        {"names with blanks and \"quotes\"", 3000, "3000 byte"},
        {"missing.bin", SIZE_MAX, "サイズが取得できません"},
    };
    for (const BrowseCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = temp / c.name;
        // Writing is skipped for this value, so the chooser returns a path where no file exists.
        if (c.bytes != SIZE_MAX) {
            WriteBytes(path, SeededBytes(c.bytes, 7));
        }
        BrowseTo(path);
        EXPECT_EQ(PathText(), path);
        EXPECT_EQ(SizeText(), c.sizeText);
    }
    ASSERT_EQ(services.fileRequests.size(), std::size(cases));
    // The first request is the one made while the path was still empty, so it shows the defaults.
    const FileDialogRequest& request = services.fileRequests.front();
    EXPECT_FALSE(request.save);
    EXPECT_EQ(request.filter, "全てのファイル(*.*)|*.*|");
    EXPECT_EQ(request.initialFileName, "");
    // Browsing reads the size only.
    EXPECT_EQ(generateSettings.inputData, nullptr);
    EXPECT_EQ(generateSettings.inputLength, 0u);
    EXPECT_TRUE(services.messages.empty());
}

TEST_F(DialogMain, CancelledBrowseChangesNothing) {
    const std::string path = temp / "kept.bin";
    WriteBytes(path, SeededBytes(100, 1));
    BrowseTo(path);
    Click(IDC_BROWSE);  // no answer queued: cancelled
    // The second request proves that the chooser did open and was cancelled, and that the click
    // was not simply ignored.
    EXPECT_EQ(services.fileRequests.size(), 2u);
    EXPECT_EQ(PathText(), path);
    EXPECT_EQ(SizeText(), "100 byte");
}

TEST_F(DialogMain, GenerateWithoutInputWarnsAndAsksForNoFile) {
    // A planted path that must survive: the missing input is noticed before the save dialog opens
    // and before the output path is recorded.
    generateSettings.outputPath = "/kept/from/before.bmp";
    Click(IDC_GENERATE);
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0].text, "エンコードするファイルが指定されていません");
    EXPECT_EQ(services.messages[0].caption, "警告");
    EXPECT_TRUE(services.fileRequests.empty());
    EXPECT_EQ(generateSettings.outputPath, "/kept/from/before.bmp");
    EXPECT_EQ(generateSettings.inputLength, 0u);
}

TEST_F(DialogMain, SaveDialogOffersInputNameAndCancelChangesNothing) {
    const std::string input = temp / "report.pdf";
    WriteBytes(input, SeededBytes(100, 2));
    BrowseTo(input);
    generateSettings.outputPath = "/kept/from/before.bmp";
    Get<wxStaticText>(IDC_SIZE_TEXT).SetLabel("unchanged");

    Click(IDC_GENERATE);  // no answer queued: the save dialog is cancelled

    ASSERT_EQ(services.fileRequests.size(), 2u);
    const FileDialogRequest& save = services.fileRequests[1];
    EXPECT_TRUE(save.save);
    EXPECT_EQ(save.initialFileName, "report.pdf_QRCODE");
    EXPECT_EQ(save.defaultExtension, "bmp");
    EXPECT_EQ(save.filter, "Bitmapファイル(*.bmp)|*.bmp|その他(*.*)|*.*|");
    EXPECT_TRUE(services.messages.empty());
    EXPECT_EQ(generateSettings.outputPath, "/kept/from/before.bmp");
    EXPECT_EQ(SizeText(), "unchanged");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.Path()),
                            std::filesystem::directory_iterator()),
              1);  // only the input
}

TEST_F(DialogMain, ViewSaysWhyItOpenedNothing) {
    // Blanks, quotes, $( ) and backquotes would be altered or run by a shell, so this name shows
    // whether the path reaches the launcher unchanged.
    const std::string written = temp / "picture with \"quotes\" $(and) `shell`.bmp";
    WriteBytes(written, SeededBytes(62, 5));
    struct ViewCase {
        const char* what;
        std::string outputPath;
        // What the fake launcher reports back; empty means that the program started.
        std::string launchError;
        bool launches;
        std::string message;  // "" for none
    };
    // The first two cases end before the launcher is called, as there is no path or no file. The
    // last two both reach it and differ only in what it reports, and its reason is appended to the
    // message.
    const ViewCase cases[] = {
        {"nothing written yet", "", "", false,
         "表示するシンボルがありません。\n先に「QRcode生成」でシンボルを保存してください。"},
        {"file gone", temp / "gone.bmp", "", false,
         "シンボルのファイルが見つかりません:\n" + temp / "gone.bmp"},
        {"no program", written, "No application is registered as handling this file", true,
         "シンボルを開くプログラムを起動できませんでした。\n"
         "No application is registered as handling this file"},
        {"launched", written, "", true, ""},
    };
    for (const ViewCase& c : cases) {
        SCOPED_TRACE(c.what);
        services.launched.clear();
        services.messages.clear();
        // The path is set directly in the record, which is where the view command looks, so no
        // symbol has to be generated first.
        generateSettings.outputPath = c.outputPath;
        services.launchError = c.launchError;
        Click(IDC_VIEW_SYMBOL);
        if (c.launches) {
            // Handed on as it stands, no quoting added.
            EXPECT_EQ(services.launched, std::vector<std::string>{c.outputPath});
        } else {
            EXPECT_TRUE(services.launched.empty());
        }
        if (c.message.empty()) {
            // A successful launch is silent.
            EXPECT_TRUE(services.messages.empty());
        } else {
            ASSERT_EQ(services.messages.size(), 1u);
            EXPECT_EQ(services.messages[0].text, c.message);
            EXPECT_EQ(services.messages[0].caption, "Vantrel");
            EXPECT_EQ(services.messages[0].style & wxYES_NO, 0);  // a notice, no question
        }
    }
}

TEST_F(DialogMain, SystemMenuEndsWithTheAboutEntry) {
    wxMenu& menu = dialog->GetSystemMenu();
    const std::size_t count = menu.GetMenuItemCount();
    // Fatal because count is unsigned: with fewer than two entries, count - 2 would wrap to a huge
    // position.
    ASSERT_GE(count, 2u);
    const wxMenuItem* separator = menu.FindItemByPosition(count - 2);
    const wxMenuItem* about = menu.FindItemByPosition(count - 1);
    EXPECT_TRUE(separator->IsSeparator());
    EXPECT_EQ(about->GetId(), 16);
    EXPECT_EQ(about->GetItemLabel().utf8_string(), "ﾊﾞｰｼﾞｮﾝ情報(Vantrel) (&A)...");
}

TEST_F(DialogMain, SysCommandOpensAboutForItsIdsOnly) {
    struct SysCase {
        unsigned int id;
        int aboutBoxes;  // after this command
    };
    // The low four bits belong to the window manager and are ignored.
    const SysCase cases[] = {{16, 1}, {17, 2}, {31, 3}, {32, 3}, {0, 3}, {0xF020, 3}};
    for (const SysCase& c : cases) {
        // The expected counts add up over the loop. Without their low four bits 16, 17 and 31 all
        // become 16 and open the box, while 32, 0 and 0xF020 leave the count at 3.
        dialog->OnSysCommand(c.id, 0);
        EXPECT_EQ(services.aboutBoxes, c.aboutBoxes) << "id " << c.id;
    }
    EXPECT_TRUE(dialog->IsShown());  // the dialog stays open

    // The menu entry goes the same way.
    wxCommandEvent choose(wxEVT_MENU, 16);
    // ProcessEvent handles the event before it returns, so the fourth box can be checked at once
    // without polling.
    dialog->GetEventHandler()->ProcessEvent(choose);
    EXPECT_EQ(services.aboutBoxes, 4);
    EXPECT_EQ(dialog->OnQueryDragIcon().GetWidth(), 32);
}

}  // namespace
