// CMainDialog: the program's only window, built from template 102. The user
// picks the input file, the level, module size and version, switches LHA
// packing, starts the generate command and opens the written bitmap.
#pragma once

#include <wx/dialog.h>
#include <wx/icon.h>
#include <wx/menu.h>

#include <string>
#include <vector>

#include "dialog_services.h"

class wxCheckBox;
class wxChoice;
class wxStaticText;
class wxTextCtrl;

class CMainDialog : public wxDialog {
  public:
    // Every modal dialog, message box and launch goes through `services`.
    explicit CMainDialog(wxWindow* parent, DialogServices& services = DesktopDialogServices());
    ~CMainDialog() override;

    // The system menu's commands (About: id & 0xFFF0 == 16), as the context
    // menu, F1 and the window manager deliver them.
    void OnSysCommand(unsigned int id, long lParam);
    // The icon shown while the minimised dialog is dragged.
    const wxIcon& OnQueryDragIcon() const { return m_icon; }

    // The context menu that stands in for the window's system menu.
    wxMenu& GetSystemMenu() { return m_systemMenu; }

    // The file the program was started with, chosen as the browse command
    // would choose it; a file that cannot be opened leaves the path empty and
    // says so in the size text. A relative path is taken from the current folder.
    void ChooseStartupFile(const std::string& path);
    // Files dropped on the dialog: one file is chosen as the browse command
    // would; several, or a folder, are refused with a message. True when chosen.
    bool DropFiles(const std::vector<std::string>& paths);

  private:
    void DoDataExchange();
    bool OnInitDialog();
    void FillComboBoxes();

    void OnGenerate(wxCommandEvent& event);
    void OnBrowse(wxCommandEvent& event);
    void OnViewSymbol(wxCommandEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnSysCommandEvent(wxCommandEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    void OnCharHook(wxKeyEvent& event);

    void ChooseInputFile(const std::string& path);
    bool ChooseOutputPath(const std::string& inputPath, std::string& outputPath);
    void ShowNotice(const std::string& text);
    void ShowSystemMenu(const wxPoint& position);

    wxCheckBox* m_lhaCheck = nullptr;
    wxStaticText* m_sizeText = nullptr;
    wxChoice* m_versionCombo = nullptr;
    wxChoice* m_moduleSizeCombo = nullptr;
    wxChoice* m_levelCombo = nullptr;
    wxTextCtrl* m_pathEdit = nullptr;
    wxIcon m_icon;

    DialogServices& m_services;
    wxMenu m_systemMenu;
    // Where the last symbol of this run was written; the save dialog starts there.
    std::string m_lastSymbolFolder;

    wxDECLARE_EVENT_TABLE();
};
