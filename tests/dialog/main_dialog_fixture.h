// A real main dialog, shown on the test display, whose seam the test answers.
#pragma once

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <string>

#include "fake_dialog_services.h"
#include "generate_settings.h"
#include "main_dialog.h"
#include "resources/dialog_texts.h"
#include "resources/resource_ids.h"
#include "ui_test_support.h"

class MainDialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dialog = new CMainDialog(nullptr, services);
        dialog->Show();
        ASSERT_TRUE(
            PollUntil([&] { return XWindowOf(*dialog) != 0 && dialog->IsShownOnScreen(); }));
    }

    void TearDown() override {
        dialog->Destroy();
        RunEventsFor(std::chrono::milliseconds(20));
        EXPECT_EQ(ToolkitWarnings(), std::vector<std::string>{});
        ToolkitWarnings().clear();
        generateSettings = GenerateSettings{};  // the next test starts as a fresh process
    }

    template <class Control>
    Control& Get(int id) {
        wxWindow* window = dialog->FindWindow(id);
        EXPECT_NE(window, nullptr) << "control " << id;
        return *wxStaticCast(window, Control);
    }

    // A click of a button, delivered through the dialog's event table.
    void Click(int id) {
        wxButton& button = Get<wxButton>(id);
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(&button);
        button.Command(click);
    }

    std::string PathText() { return Get<wxTextCtrl>(IDC_PATH_EDIT).GetValue().utf8_string(); }
    std::string SizeText() { return Get<wxStaticText>(IDC_SIZE_TEXT).GetLabel().utf8_string(); }

    // Browses to `path` through the open dialog.
    void BrowseTo(const std::string& path) {
        services.fileAnswers.push_back(Chosen(path));
        Click(IDC_BROWSE);
    }

    // The save dialog's request for report.pdf, as generating asks it, in the test's folder.
    FileDialogRequest ReportSaveRequest() const {
        FileDialogRequest save;
        save.save = true;
        save.filter = saveDialogFilter;
        save.defaultExtension = saveDialogDefaultExtension;
        save.initialFileName = "report.pdf_QRCODE";
        save.initialFolder = temp.Path().string();
        return save;
    }

    FakeDialogServices services;
    CMainDialog* dialog = nullptr;
    TempDir temp;
};
