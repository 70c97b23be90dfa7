#include "desktop_restore.h"

#include <wx/defs.h>
#include <wx/string.h>

#include <string_view>

#include "dialog_services.h"
#include "exit_status.h"
#include "module_loader.h"

namespace {

constexpr const char* restoreCaption = "Vantrel 復元";
constexpr const char* restoreChooserFilter =
    "ＱＲコードの画像(*.png;*.bmp;*.jpg;*.jpeg;*.pdf)|*.png;*.bmp;*.jpg;*.jpeg;*.pdf|"
    "全てのファイル(*.*)|*.*|";
struct StatusHeadline {
    ExitStatus status;
    const char* text;
};

// vantrel-cli's exit statuses of a restore, as its manual page lists them.
constexpr StatusHeadline statusHeadlines[] = {
    {ExitStatus::Ok, "ファイルを復元しました。"},
    {ExitStatus::InputUnreadable, "画像を読めません。"},
    {ExitStatus::SaveFailed, "復元したファイルを書き出せません。"},
    {ExitStatus::Usage, "復元を始められません。"},
    {ExitStatus::DataError, "ＱＲコードの中のデータが壊れているか、連結の組が揃っていません。"},
    {ExitStatus::NoSymbol, "画像にＱＲコードが見つかりません。"},
    {ExitStatus::ModuleUnavailable, "復元モジュールを読み込めません。"},
    {ExitStatus::OutputExists, "同じ名前のファイルがすでにあるので、復元しませんでした。"},
};

constexpr const char* otherFailureHeadline = "復元できませんでした。";
constexpr const char* replaceQuestion = "同じ名前のファイルがすでにあります。置き換えますか?";
constexpr const char* notStartedHeadline = "vantrel-cli を起動できません: ";

// The tool's lines, without its name in front of them.
std::string ToolLines(const std::string& text) {
    constexpr std::string_view toolName = "vantrel-cli: ";
    std::string lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string_view line(text.data() + start, end - start);
        if (line.substr(0, toolName.size()) == toolName) {
            line.remove_prefix(toolName.size());
        }
        if (!line.empty()) {
            lines.append(line).push_back('\n');
        }
        start = end + 1;
    }
    return lines;
}

}  // namespace

std::string RestoreReportText(const ProgramRun& run) {
    if (!run.started) {
        return notStartedHeadline + run.failure;
    }
    std::string text = otherFailureHeadline;
    for (const StatusHeadline& headline : statusHeadlines) {
        if (ExitCode(headline.status) == run.status) {
            text = headline.text;
        }
    }
    const std::string details = ToolLines(run.output) + ToolLines(run.errors);
    if (!details.empty()) {
        text += "\n\n" + details.substr(0, details.size() - 1);
    }
    return text;
}

int RunDesktopRestore(DialogServices& services, std::vector<std::string> images,
                      const std::string& tool) {
    if (images.empty()) {
        FileDialogRequest request;
        request.defaultExtension = "*";
        request.filter = restoreChooserFilter;
        request.multiple = true;  // the images of a set may lie in several files
        const FileDialogAnswer answer = services.ShowFileDialog(nullptr, request);
        if (!answer.accepted) {
            return 0;
        }
        images = answer.paths.empty() ? std::vector<std::string>{answer.path} : answer.paths;
    }
    const auto restore = [&](bool replace) {
        std::vector<std::string> arguments{"-d"};
        if (replace) {
            arguments.push_back("--force");
        }
        arguments.push_back("--");
        arguments.insert(arguments.end(), images.begin(), images.end());
        // The tool beside this program, never one found on PATH, speaking the
        // dialog's language in the UTF-8 the box reads, whatever the user's
        // locale (its catalog gives the Japanese texts).
        return RunChildProgram(tool.empty() ? ProgramFolder() + "vantrel-cli" : tool, arguments,
                               {"LC_ALL=C.UTF-8", "LANGUAGE=ja"});
    };
    ProgramRun run = restore(false);
    if (run.started && run.status == ExitCode(ExitStatus::OutputExists)) {
        // The tool never replaces a file; the user may, knowing which. The
        // question is the one box when the answer is no.
        const std::string details = ToolLines(run.errors);
        const int answer = services.ShowMessageBox(
            nullptr, wxString::FromUTF8(replaceQuestion + ("\n\n" + details)),
            wxString::FromUTF8(restoreCaption), wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION);
        if (answer != wxYES) {
            return run.status;
        }
        run = restore(true);
    }
    const bool restored = run.started && run.status == ExitCode(ExitStatus::Ok);
    services.ShowMessageBox(nullptr, wxString::FromUTF8(RestoreReportText(run)),
                            wxString::FromUTF8(restoreCaption),
                            wxOK | (restored ? wxICON_INFORMATION : wxICON_WARNING));
    if (!run.started) {
        return ExitCode(ExitStatus::ModuleUnavailable);
    }
    // A tool ended by a signal: the image was not restored.
    return run.status < 0 ? ExitCode(ExitStatus::InputUnreadable) : run.status;
}
