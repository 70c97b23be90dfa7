// The real answers to the dialogs' seam: the toolkit's file chooser and
// message box, the About box and the desktop's launcher.
#include <wx/filedlg.h>
#include <wx/msgdlg.h>

#include "about_dialog.h"
#include "desktop_launcher.h"
#include "dialog_services.h"
#include "gtk_style_mends.h"
#include "resources/dialog_texts.h"
#include "save_path_rules.h"

namespace {

// Holds no state: each call builds its dialog, runs it to the end and hands back plain values, so
// one instance can serve all callers.
class DesktopServices final : public DialogServices {
  public:
    FileDialogAnswer ShowFileDialog(wxWindow* owner, const FileDialogRequest& request) override {
        // The overwrite question is the caller's, asked for the final name.
        const long style =
            request.save ? wxFD_SAVE : wxFD_OPEN | (request.multiple ? wxFD_MULTIPLE : 0);
        // Two encodings meet here: titles and filter are UTF-8, while the folder and file name are
        // in the file-name encoding and go through wxConvFileName.
        wxFileDialog dialog(owner,
                            wxString::FromUTF8(request.save ? saveDialogTitle : openDialogTitle),
                            wxString(request.initialFolder.c_str(), *wxConvFileName),
                            wxString(request.initialFileName.c_str(), *wxConvFileName),
                            wxString::FromUTF8(ChooserWildcard(request.filter)), style);
        FitFileChooser(dialog, owner);
        FileDialogAnswer answer;
        // A cancelled chooser returns the untouched answer, with accepted false and no paths.
        if (dialog.ShowModal() != wxID_OK) {
            return answer;
        }
        // Turns a chosen path back into file-name bytes. The buffer is kept in a local while it is
        // copied, and a null result becomes an empty string, since std::string must not be built
        // from a null pointer.
        const auto bytesOf = [](const wxString& chosen) {
            const wxCharBuffer bytes = chosen.fn_str();
            return std::string(bytes.data() != nullptr ? bytes.data() : "");
        };
        answer.accepted = true;
        answer.filterIndex = dialog.GetFilterIndex();
        if (request.multiple) {  // the toolkit then gives the paths only as a list
            wxArrayString paths;
            dialog.GetPaths(paths);
            for (const wxString& chosen : paths) {
                answer.paths.push_back(bytesOf(chosen));
            }
            // Callers that read only path still get the first choice.
            answer.path = answer.paths.empty() ? "" : answer.paths.front();
        } else {
            answer.path = bytesOf(dialog.GetPath());
        }
        return answer;
    }

    int ShowMessageBox(wxWindow* owner, const wxString& text, const wxString& caption,
                       long style) override {
        return wxMessageBox(text, caption, style, owner);
    }

    // The owner goes unused because CAboutDialog takes no parent.
    void ShowAboutBox(wxWindow* /*owner*/) override {
        CAboutDialog about;
        about.ShowModal();
    }

    // The leading :: selects the free function; without it the name would find this member.
    bool OpenWithDefaultApplication(const std::string& path, std::string& error) override {
        return ::OpenWithDefaultApplication(path, &error);
    }
};

}  // namespace

// The object is created on the first call and lives until the program ends, so callers may keep
// the reference.
DialogServices& DesktopDialogServices() {
    static DesktopServices services;
    return services;
}
