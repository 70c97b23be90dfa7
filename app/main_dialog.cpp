#include "main_dialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dcclient.h>
#include <wx/dnd.h>
#include <wx/filename.h>
#include <wx/settings.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <system_error>

#include "dialog_layout.h"
#include "generate_command.h"
#include "generate_settings.h"
#include "input_file.h"
#include "load_input_file.h"
#include "resources/app_icon.h"
#include "resources/dialog_templates.h"
#include "resources/dialog_texts.h"
#include "resources/resource_ids.h"
#include "save_path_rules.h"

namespace {

wxString Text(const char* utf8) {
    return wxString::FromUTF8(utf8);
}
wxString Text(const std::string& utf8) {
    return wxString::FromUTF8(utf8);
}

// Paths travel as the file system's bytes and are shown in the edit as text.
wxString PathText(const std::string& path) {
    return wxString(path.c_str(), *wxConvFileName);
}
std::string PathBytes(const wxString& text) {
    const wxCharBuffer bytes = text.fn_str();
    return bytes.data() != nullptr ? std::string(bytes.data()) : std::string();
}

// A relative path taken from the current folder, as the chooser would give it
// (without resolving links, so the name shown is the one the user gave).
std::string AbsolutePath(const std::string& path) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error) {
        return path;
    }
    std::filesystem::path cleaned;
    for (const std::filesystem::path& part : absolute) {
        if (part != ".") {
            cleaned /= part;
        }
    }
    return cleaned.string();
}

bool IsFolder(const std::string& path) {
    std::error_code ignored;
    return std::filesystem::is_directory(path, ignored);
}

// Hands the files dropped on the dialog to it.
class CInputDropTarget final : public wxFileDropTarget {
  public:
    explicit CInputDropTarget(CMainDialog& dialog) : m_dialog(dialog) {}

    bool OnDropFiles(wxCoord /*x*/, wxCoord /*y*/, const wxArrayString& names) override {
        std::vector<std::string> paths;
        for (const wxString& name : names) {
            paths.push_back(PathBytes(name));
        }
        return m_dialog.DropFiles(paths);
    }

  private:
    CMainDialog& m_dialog;
};

constexpr long dialogStyle = wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxCLOSE_BOX;

// Menu items cannot carry the window manager's command numbers above 0x7FFF,
// so the Close entry has an id of its own that stands for SC_CLOSE. (The
// toolkit's stock close id would show a shortcut the dialog does not have.)
constexpr int closeMenuCommand = 0x0F06;

}  // namespace

CMainDialog::CMainDialog(wxWindow* parent, DialogServices& services)
    : wxDialog(parent, IDD_MAIN_DIALOG, wxString(), wxDefaultPosition, wxDefaultSize, dialogStyle),
      m_icon(LoadAppIcon()),
      m_services(services) {
    CreateControlsFromTemplate(*this, MainDialogTemplate(), m_icon);
    // The exit button, Escape and the close box all end the dialog with wxID_CANCEL.
    SetEscapeId(IDCANCEL);
    OnInitDialog();
    SetDropTarget(new CInputDropTarget(*this));
    Centre();
}

CMainDialog::~CMainDialog() = default;

void CMainDialog::DoDataExchange() {
    m_lhaCheck = wxStaticCast(FindWindow(IDC_LHA_CHECK), wxCheckBox);
    m_sizeText = wxStaticCast(FindWindow(IDC_SIZE_TEXT), wxStaticText);
    m_versionCombo = wxStaticCast(FindWindow(IDC_VERSION_COMBO), wxChoice);
    m_moduleSizeCombo = wxStaticCast(FindWindow(IDC_MODULE_SIZE_COMBO), wxChoice);
    m_levelCombo = wxStaticCast(FindWindow(IDC_LEVEL_COMBO), wxChoice);
    m_pathEdit = wxStaticCast(FindWindow(IDC_PATH_EDIT), wxTextCtrl);
}

void CMainDialog::FillComboBoxes() {
    for (const ComboInitData& combo : MainDialogComboItems()) {
        auto* choice = wxStaticCast(FindWindow(combo.controlId), wxChoice);
        for (const char* item : combo.items) {
            choice->Append(Text(item));
        }
    }
}

bool CMainDialog::OnInitDialog() {
    FillComboBoxes();
    DoDataExchange();

    // The system menu: its own Close entry, then the About entry when string
    // 101 has a text.
    m_systemMenu.Append(closeMenuCommand, Text(closeMenuText));
    const wxString aboutText = Text(LoadResourceString(IDS_ABOUTBOX));
    if (!aboutText.empty()) {
        m_systemMenu.AppendSeparator();
        m_systemMenu.Append(IDM_ABOUTBOX, aboutText);
    }
    // F1 asks for the About box as the system menu would.
    wxAcceleratorEntry help(wxACCEL_NORMAL, WXK_F1, IDM_ABOUTBOX);
    SetAcceleratorTable(wxAcceleratorTable(1, &help));

    SetIcons(LoadAppIconBundle());

    m_levelCombo->SetSelection(0);
    m_moduleSizeCombo->SetSelection(1);
    m_versionCombo->SetSelection(0);
    return true;
}

void CMainDialog::OnSysCommand(unsigned int id, long /*lParam*/) {
    if ((id & 0xFFF0) == IDM_ABOUTBOX) {
        m_services.ShowAboutBox(this);
        return;
    }
    // The rest is the window's default handling.
    if ((id & 0xFFF0) == SC_CLOSE) {
        Close();
    }
}

void CMainDialog::OnSysCommandEvent(wxCommandEvent& event) {
    const int id = event.GetId() == closeMenuCommand ? SC_CLOSE : event.GetId();
    OnSysCommand(static_cast<unsigned int>(id), 0);
}

void CMainDialog::ShowSystemMenu(const wxPoint& position) {
    if (m_systemMenu.GetMenuItemCount() > 0) {
        PopupMenu(&m_systemMenu, position);
    }
}

void CMainDialog::OnContextMenu(wxContextMenuEvent& event) {
    const wxPoint screen = event.GetPosition();
    // From the keyboard the menu opens at the dialog's top-left corner.
    ShowSystemMenu(screen == wxDefaultPosition ? wxPoint(0, 0) : ScreenToClient(screen));
}

void CMainDialog::OnCharHook(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    const bool menuKey = key == WXK_MENU || key == WXK_WINDOWS_MENU ||
                         (key == WXK_F10 && event.GetModifiers() == wxMOD_SHIFT);
    if (!menuKey) {
        event.Skip();  // Escape and the rest go on to the dialog's own handling
        return;
    }
    ShowSystemMenu(wxPoint(0, 0));
}

void CMainDialog::OnPaint(wxPaintEvent& event) {
    if (!IsIconized()) {
        event.Skip();
        return;
    }
    wxPaintDC dc(this);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    const int cx = wxSystemSettings::GetMetric(wxSYS_ICON_X, this);
    const int cy = wxSystemSettings::GetMetric(wxSYS_ICON_Y, this);
    const wxSize client = GetClientSize();
    dc.DrawIcon(m_icon, (client.x - cx + 1) / 2, (client.y - cy + 1) / 2);
}

void CMainDialog::OnBrowse(wxCommandEvent& /*event*/) {
    FileDialogRequest request;
    request.save = false;
    request.defaultExtension = openDialogDefaultExtension;
    request.filter = openDialogFilter;
    const FileDialogAnswer answer = m_services.ShowFileDialog(this, request);
    if (answer.accepted) {
        ChooseInputFile(answer.path);
    }
}

void CMainDialog::ChooseInputFile(const std::string& path) {
    m_pathEdit->ChangeValue(PathText(path));
    // Only the size is read; the generate command's record is not touched.
    const std::uint64_t size = LoadInputFile(path, 1);
    m_sizeText->SetLabelText(Text(FormatSizeText(size)));
}

void CMainDialog::ChooseStartupFile(const std::string& path) {
    const std::string absolute = AbsolutePath(path);
    InputFile file;
    if (!file.Open(absolute.c_str())) {
        // Not a file the browse command could have chosen: nothing is chosen.
        m_pathEdit->ChangeValue(wxString());
        m_sizeText->SetLabelText(Text(FormatSizeText(0)));
        return;
    }
    file.Close();
    ChooseInputFile(absolute);
}

bool CMainDialog::DropFiles(const std::vector<std::string>& paths) {
    if (paths.size() != 1) {
        ShowNotice(dropSeveralFilesText);
        return false;
    }
    if (IsFolder(paths.front())) {
        ShowNotice(dropFolderText);
        return false;
    }
    ChooseInputFile(AbsolutePath(paths.front()));
    return true;
}

void CMainDialog::ShowNotice(const std::string& text) {
    m_services.ShowMessageBox(this, Text(text), Text(closingMessageCaption), wxOK | wxICON_WARNING);
}

bool CMainDialog::ChooseOutputPath(const std::string& inputPath, std::string& outputPath) {
    FileDialogRequest request;
    request.save = true;
    request.defaultExtension = saveDialogDefaultExtension;
    request.initialFileName = InitialSaveFileName(inputPath);
    request.initialFolder =
        m_lastSymbolFolder.empty() ? ParentFolder(inputPath) : m_lastSymbolFolder;
    request.filter = saveDialogFilter;
    for (;;) {
        const FileDialogAnswer answer = m_services.ShowFileDialog(this, request);
        if (!answer.accepted) {
            return false;
        }
        // The chooser adds no default extension and asks about overwriting
        // only for the name as typed, so both are done here for the final name.
        outputPath = CompleteSavePath(answer.path, request.filter, answer.filterIndex,
                                      request.defaultExtension);
        if (outputPath.empty() || !wxFileName::Exists(PathText(outputPath))) {
            return true;
        }
        const wxString name = wxFileName(PathText(outputPath)).GetFullName();
        const wxString question = wxString::Format(Text(overwriteQuestion), name);
        if (m_services.ShowMessageBox(this, question, Text(saveDialogTitle),
                                      wxYES_NO | wxNO_DEFAULT | wxICON_WARNING) == wxYES) {
            return true;
        }
        // Ask again where the user was, as the chooser would.
        request.initialFileName = PathBytes(name);
        request.initialFolder = ParentFolder(outputPath);
    }
}

void CMainDialog::OnGenerate(wxCommandEvent& /*event*/) {
    GenerateSettings& settings = generateSettings;
    settings.level = m_levelCombo->GetSelection();
    settings.version = m_versionCombo->GetSelection() + 1;
    settings.maskPattern = -1;
    settings.moduleSize = m_moduleSizeCombo->GetSelection() + 1;

    const std::string inputPath = PathBytes(m_pathEdit->GetValue());
    if (inputPath.empty()) {
        m_services.ShowMessageBox(this, Text(noInputWarningText), Text(noInputWarningCaption),
                                  wxOK | wxICON_NONE);
        settings.inputLength = 0;
        return;
    }

    std::string outputPath;
    if (!ChooseOutputPath(inputPath, outputPath) || outputPath.empty()) {
        settings.inputLength = 0;
        return;
    }
    // From here on the view command opens this path, whatever the outcome.
    settings.outputPath = outputPath;

    const GenerateOutcome outcome = RunGenerateCommand(settings, inputPath, m_lhaCheck->GetValue());
    if (outcome.Ok()) {
        m_lastSymbolFolder = ParentFolder(outputPath);
    }
    if (outcome.sizeShown) {
        m_sizeText->SetLabelText(Text(outcome.sizeText));
    }
    if (outcome.showMessage) {
        std::string message = ClosingMessage(ClosingStatusOf(outcome.status), settings.version);
        // A refused output would otherwise read as a failed write: the box says why.
        if (outcome.cause.error == 0 && outcome.cause.text == outputIsInputText) {
            message += "\n" + std::string(outputIsInputDialogText);
        }
        m_services.ShowMessageBox(this, Text(message), Text(closingMessageCaption),
                                  wxOK | wxICON_NONE);
    }
    settings.inputLength = 0;
}

void CMainDialog::OnViewSymbol(wxCommandEvent& /*event*/) {
    const std::string& outputPath = generateSettings.outputPath;
    if (outputPath.empty()) {
        ShowNotice(viewNothingWrittenText);
        return;
    }
    std::error_code ignored;
    if (!std::filesystem::exists(outputPath, ignored)) {
        ShowNotice(wxString::Format(Text(viewFileMissingText), PathText(outputPath)).utf8_string());
        return;
    }
    std::string launchError;
    if (!m_services.OpenWithDefaultApplication(outputPath, launchError)) {
        std::string text = viewNoProgramText;
        if (!launchError.empty()) {
            text += "\n" + launchError;
        }
        ShowNotice(text);
    }
    // A started viewer speaks for itself.
}

// The message map: the dialog's own handlers, searched before wxDialog's.
// (Left unformatted to the end: the table's macros end without a semicolon.)
// clang-format off
wxBEGIN_EVENT_TABLE(CMainDialog, wxDialog)
    EVT_MENU(wxID_ANY, CMainDialog::OnSysCommandEvent)
    EVT_PAINT(CMainDialog::OnPaint)
    EVT_BUTTON(IDC_GENERATE, CMainDialog::OnGenerate)
    EVT_BUTTON(IDC_BROWSE, CMainDialog::OnBrowse)
    EVT_BUTTON(IDC_VIEW_SYMBOL, CMainDialog::OnViewSymbol)
    EVT_CONTEXT_MENU(CMainDialog::OnContextMenu)
    EVT_CHAR_HOOK(CMainDialog::OnCharHook)
wxEND_EVENT_TABLE()
