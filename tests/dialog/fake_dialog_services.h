// Answers the dialogs' seam in tests: file dialogs and message boxes get the
// answers queued by the test, and every request is recorded.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "dialog_services.h"

struct RecordedMessage {
    std::string text;     // UTF-8
    std::string caption;  // UTF-8
    long style = 0;
};

class FakeDialogServices : public DialogServices {
  public:
    // Answers for the next file dialogs; when none is left the dialog is cancelled.
    std::deque<FileDialogAnswer> fileAnswers;
    // Answers for the next message boxes; when none is left: wxOK, or wxNO for a question.
    std::deque<int> messageAnswers;
    // Run inside ShowAboutBox, e.g. to show the real box.
    std::function<void(wxWindow*)> aboutBox;

    std::vector<FileDialogRequest> fileRequests;
    std::vector<RecordedMessage> messages;
    int aboutBoxes = 0;
    std::vector<std::string> launched;
    // The launcher's error for the next launches; empty: they start.
    std::string launchError;

    FileDialogAnswer ShowFileDialog(wxWindow*, const FileDialogRequest& request) override {
        fileRequests.push_back(request);
        if (fileAnswers.empty()) {
            return {};
        }
        FileDialogAnswer answer = fileAnswers.front();
        fileAnswers.pop_front();
        return answer;
    }

    int ShowMessageBox(wxWindow*, const wxString& text, const wxString& caption,
                       long style) override {
        messages.push_back({text.utf8_string(), caption.utf8_string(), style});
        if (messageAnswers.empty()) {
            return (style & wxYES_NO) != 0 ? wxNO : wxOK;
        }
        const int answer = messageAnswers.front();
        messageAnswers.pop_front();
        return answer;
    }

    void ShowAboutBox(wxWindow* owner) override {
        ++aboutBoxes;
        if (aboutBox) {
            aboutBox(owner);
        }
    }

    bool OpenWithDefaultApplication(const std::string& path, std::string& error) override {
        launched.push_back(path);
        error = launchError;
        return launchError.empty();
    }
};

// An answer that accepts `path` with the filter entry `filterIndex`.
inline FileDialogAnswer Chosen(const std::string& path, int filterIndex = 0) {
    return FileDialogAnswer{true, path, filterIndex, {}};
}

// An answer of a chooser of several files that accepts `paths`.
inline FileDialogAnswer ChosenAll(const std::vector<std::string>& paths) {
    return FileDialogAnswer{true, paths.front(), 0, paths};
}
