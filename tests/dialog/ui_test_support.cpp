/*
 * Lets tests wait for, inspect and answer dialogs from inside the process that shows them. Waiting
 * goes through PollUntil, which dispatches wx events between checks, and TimedScript steps run
 * from those events or from a modal dialog's own loop. Questions about the toolkit's dialogs start
 * at FindShown, which searches GTK's top-level windows. Screenshots and other programs run as
 * child processes. Logged warnings gather in one list shared by the whole process, and only once
 * CaptureToolkitWarnings has installed its handler.
 */
#include "ui_test_support.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/evtloop.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>

// The condition is tested before the clock, so one that already holds succeeds even with a zero
// timeout, and one met during the last round still counts.
bool PollUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        // With true, a yield nested inside another returns quietly instead of raising an
        // assertion.
        wxTheApp->Yield(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

void RunEventsFor(std::chrono::milliseconds duration) {
    // The condition never holds, so the deadline alone ends the loop and the false result means
    // nothing here.
    PollUntil([] { return false; }, duration);
}

void TimedScript::Notify() {
    if (m_next >= m_steps.size()) {
        Stop();
        return;
    }
    // This refers into m_steps, so add every step before Begin(): growing the vector from an
    // action would move the step that is running.
    Step& step = m_steps[m_next];
    // An empty condition counts as met. Each tick runs one step at most, and a step that is not
    // ready is tried again on the next tick.
    if (!step.ready || step.ready()) {
        ++m_next;  // before acting: the action may open a nested loop
        if (step.act) {
            step.act();
        }
    }
}

TempDir::TempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "vantrel-dialog-XXXXXX").string();
    // mkdtemp overwrites the X's in place, so it needs a writable buffer. On failure m_path stays
    // empty, which the destructor takes as nothing to remove.
    if (mkdtemp(pattern.data()) != nullptr) {
        m_path = pattern;
    }
}

TempDir::~TempDir() {
    std::error_code ignored;
    if (!m_path.empty()) {
        std::filesystem::remove_all(m_path, ignored);
    }
}

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as empty, which PngSize in turn reports as {0, 0}.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::uint8_t> SeededBytes(std::size_t count, std::uint32_t seed) {
    // The same seed repeats the same bytes with a given standard library; the distribution's
    // mapping may differ between libraries.
    std::mt19937 generator(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<std::uint8_t> bytes(count);
    for (auto& b : bytes) {
        b = static_cast<std::uint8_t>(byte(generator));
    }
    return bytes;
}

unsigned long XWindowOf(wxWindow& window) {
    GtkWidget* widget = window.GetHandle();
    // The GdkWindow exists only once the widget is realized; until then the result is 0, which
    // TakeScreenshot takes to mean the whole screen.
    GdkWindow* gdkWindow = widget != nullptr ? gtk_widget_get_window(widget) : nullptr;
    return gdkWindow != nullptr ? gdk_x11_window_get_xid(gdkWindow) : 0;
}

int FocusedChildId(wxWindow& dialog) {
    // GTK keeps a focus widget for each window even while that window is not the active one, so
    // this works without a window manager.
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(dialog.GetHandle()));
    if (focus == nullptr) {
        return wxID_NONE;
    }
    for (wxWindow* child : dialog.GetChildren()) {
        GtkWidget* widget = child->GetHandle();
        if (widget == focus || gtk_widget_is_ancestor(focus, widget)) {
            return child->GetId();
        }
    }
    return wxID_NONE;
}

namespace {

// Subclasses of the type match as well, and the last match in the list wins. Mapped leaves out
// dialogs that were created but are not on display. The list itself belongs to the caller, its
// widgets do not, so only the list is freed.
GtkWidget* FindShown(GType type) {
    GtkWidget* shown = nullptr;
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item != nullptr; item = item->next) {
        auto* widget = static_cast<GtkWidget*>(item->data);
        if (G_TYPE_CHECK_INSTANCE_TYPE(widget, type) && gtk_widget_get_mapped(widget)) {
            shown = widget;
        }
    }
    g_list_free(windows);
    return shown;
}

GtkWidget* FindShownChooser() {
    return FindShown(GTK_TYPE_FILE_CHOOSER_DIALOG);
}

GtkWidget* FindShownDialog(ShownDialog kind) {
    return FindShown(kind == ShownDialog::FileChooser ? GTK_TYPE_FILE_CHOOSER_DIALOG
                                                      : GTK_TYPE_MESSAGE_DIALOG);
}

void ForEachChild(GtkWidget* widget, const std::function<void(GtkWidget*)>& visit) {
    if (!GTK_IS_CONTAINER(widget)) {
        return;
    }
    auto forward = [](GtkWidget* child, gpointer data) {
        (*static_cast<const std::function<void(GtkWidget*)>*>(data))(child);
    };
    // Unlike gtk_container_foreach, forall also visits internal children, such as a dialog's
    // button area. It calls back before it returns, so passing the address of the visitor is
    // enough.
    gtk_container_forall(GTK_CONTAINER(widget), forward,
                         const_cast<std::function<void(GtkWidget*)>*>(&visit));
}

// The text a button shows: that of the label inside it (a stock button's
// label is the stock id, its text looked up when it is drawn).
void CollectLabelTexts(GtkWidget* widget, std::vector<std::string>& texts) {
    if (GTK_IS_LABEL(widget)) {
        // gtk_label_get_label keeps the mnemonic underscores that gtk_label_get_text would strip.
        texts.emplace_back(gtk_label_get_label(GTK_LABEL(widget)));
    }
    ForEachChild(widget, [&](GtkWidget* child) { CollectLabelTexts(child, texts); });
}

// Every visible button inside `widget`, the dialog's own internal ones included.
void CollectButtonLabels(GtkWidget* widget, std::vector<std::string>& labels) {
    // A hidden container ends the descent, so a button counts only if it and its ancestors up to
    // the dialog are visible.
    if (!gtk_widget_get_visible(widget)) {
        return;
    }
    if (GTK_IS_BUTTON(widget)) {
        std::vector<std::string> shown;
        CollectLabelTexts(widget, shown);
        labels.insert(labels.end(), shown.begin(), shown.end());
    }
    ForEachChild(widget, [&](GtkWidget* child) { CollectButtonLabels(child, labels); });
}

}  // namespace

unsigned long ShownWindow(ShownDialog kind) {
    GtkWidget* dialog = FindShownDialog(kind);
    // A mapped widget has a GdkWindow, so FindShown's result needs no further null check.
    return dialog != nullptr ? gdk_x11_window_get_xid(gtk_widget_get_window(dialog)) : 0;
}

std::vector<std::string> ShownButtonLabels(ShownDialog kind) {
    std::vector<std::string> labels;
    if (GtkWidget* dialog = FindShownDialog(kind)) {
        CollectButtonLabels(dialog, labels);
    }
    return labels;
}

std::string ShownDialogTitle(ShownDialog kind) {
    GtkWidget* dialog = FindShownDialog(kind);
    const char* title = dialog != nullptr ? gtk_window_get_title(GTK_WINDOW(dialog)) : nullptr;
    return title != nullptr ? title : "";
}

void RespondToShownDialog(ShownDialog kind, int response) {
    // Nothing happens when no such dialog is up, so wait for ShownWindow to be nonzero before
    // responding.
    if (GtkWidget* dialog = FindShownDialog(kind)) {
        gtk_dialog_response(GTK_DIALOG(dialog), response);
    }
}

std::string ShownChooserFolder() {
    GtkWidget* chooser = FindShownChooser();
    gchar* folder = chooser != nullptr
                        ? gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(chooser))
                        : nullptr;
    std::string result = folder != nullptr ? folder : "";
    // GTK hands over a newly allocated string, so it is copied first and then freed; g_free
    // accepts null.
    g_free(folder);
    return result;
}

unsigned long ShownFileChooser() {
    GtkWidget* chooser = FindShownChooser();
    return chooser != nullptr ? gdk_x11_window_get_xid(gtk_widget_get_window(chooser)) : 0;
}

std::vector<ChooserFilter> ShownChooserFilters(const std::string& fileName) {
    std::vector<ChooserFilter> result;
    GtkWidget* chooser = FindShownChooser();
    if (chooser == nullptr) {
        return result;
    }
    // The filters judge the name alone, so no such file has to exist.
    const std::string path = "/tmp/" + fileName;
    GtkFileFilterInfo info{};
    // GTK skips filter rules that need a field not flagged here, so a rule on the MIME type would
    // not match.
    info.contains =
        static_cast<GtkFileFilterFlags>(GTK_FILE_FILTER_FILENAME | GTK_FILE_FILTER_DISPLAY_NAME);
    info.filename = path.c_str();
    info.display_name = fileName.c_str();
    GSList* filters = gtk_file_chooser_list_filters(GTK_FILE_CHOOSER(chooser));
    for (GSList* item = filters; item != nullptr; item = item->next) {
        auto* filter = static_cast<GtkFileFilter*>(item->data);
        const char* name = gtk_file_filter_get_name(filter);
        result.push_back({name != nullptr ? name : "", gtk_file_filter_filter(filter, &info) != 0});
    }
    g_slist_free(filters);
    return result;
}

bool TakeScreenshot(unsigned long xWindow, const std::string& pngPath) {
    const std::string target = xWindow == 0 ? std::string("root") : std::to_string(xWindow);
    // The quotes keep spaces in the path together; the path itself must not contain a single
    // quote.
    const std::string command = "/usr/bin/import -window " + target + " '" + pngPath + "'";
    return std::system(command.c_str()) == 0;
}

wxSize PngSize(const std::string& pngPath) {
    const std::vector<std::uint8_t> bytes = ReadBytes(pngPath);
    static constexpr std::uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The 24 bytes are the signature (8), the chunk length (4) and type (4), then width and height
    // (4 each). Testing the size first also keeps the comparison within the data.
    if (bytes.size() < 24 ||
        !std::equal(std::begin(signature), std::end(signature), bytes.begin())) {
        return {0, 0};
    }
    // PNG stores numbers with the high byte first: 0, 0, 2, 128 gives 2 * 256 + 128 = 640.
    const auto big = [&](std::size_t at) {
        return static_cast<int>((bytes[at] << 24) | (bytes[at + 1] << 16) | (bytes[at + 2] << 8) |
                                bytes[at + 3]);
    };
    return {big(16), big(20)};  // IHDR follows the signature and its length and type
}

std::string ScreenshotFolder() {
    const std::filesystem::path folder = VANTREL_SCREENSHOT_DIR;
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    return folder.string();
}

int RunProgram(const std::vector<std::string>& argv, std::chrono::milliseconds timeout) {
    // posix_spawn wants mutable strings, so the words are copied. The pointers lead into these
    // copies, which must stay unchanged until the spawn.
    std::vector<std::string> words = argv;
    std::vector<char*> pointers;
    for (std::string& word : words) {
        pointers.push_back(word.data());
    }
    pointers.push_back(nullptr);
    pid_t pid = -1;
    // The first word is used as a path without a search through PATH, so argv must start with the
    // program's full or relative path.
    if (posix_spawn(&pid, pointers[0], nullptr, nullptr, pointers.data(), environ) != 0) {
        return -1;
    }
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        // WNOHANG returns 0 while the program still runs. An exit with status 3 gives 3, an end by
        // a signal gives -1. This loop dispatches no events, so the test's own windows stand still
        // meanwhile.
        if (waitpid(pid, &status, WNOHANG) == pid) {
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        if (std::chrono::steady_clock::now() > end) {
            kill(pid, SIGKILL);
            // This wait collects the killed child, which would otherwise stay behind as a zombie.
            waitpid(pid, nullptr, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::string CommandOutput(const std::string& command) {
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        // A line longer than 255 characters arrives in several pieces and is joined here. The exit
        // status is not looked at, so a failed command and a silent one both give "".
        while (fgets(buffer, sizeof buffer, pipe) != nullptr) {
            output += buffer;
        }
        pclose(pipe);
    }
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) {
        output.pop_back();
    }
    return output;
}

std::string ProgramPath() {
    return VANTREL_PROGRAM_PATH;
}

std::vector<std::string>& ToolkitWarnings() {
    // Built on first use, so the log handler can add to it at any time.
    static std::vector<std::string> warnings;
    return warnings;
}

namespace {

void RecordToolkitWarning(const gchar* domain, GLogLevelFlags level, const gchar* message,
                          gpointer) {
    ToolkitWarnings().push_back(std::string(domain != nullptr ? domain : "") + ": " +
                                (message != nullptr ? message : ""));
    // Passing the message on keeps it visible in the test's output.
    g_log_default_handler(domain, level, message, nullptr);
}

}  // namespace

void CaptureToolkitWarnings() {
    // Without the fatal flag in the mask, messages that GLib was told to treat as fatal would
    // bypass this handler.
    const auto levels =
        static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL | G_LOG_FLAG_FATAL);
    for (const char* domain : {"Gtk", "Gdk", "GLib", "GLib-GObject", "Pango"}) {
        g_log_set_handler(domain, levels, RecordToolkitWarning, nullptr);
    }
}

void ExpectContentFits(wxWindow& dialog) {
    for (wxWindow* child : dialog.GetChildren()) {
        const bool hasText = dynamic_cast<wxStaticText*>(child) != nullptr ||
                             dynamic_cast<wxButton*>(child) != nullptr ||
                             dynamic_cast<wxCheckBox*>(child) != nullptr;
        const bool isField = dynamic_cast<wxChoice*>(child) != nullptr ||
                             dynamic_cast<wxTextCtrl*>(child) != nullptr;
        // Other kinds of children are skipped. A best size of 90x20 in an 80x25 rectangle fails
        // for a label but passes for a choice or an edit, whose width is not checked.
        if (!hasText && !isField) {
            continue;
        }
        const wxSize best = child->GetBestSize();
        const wxSize size = child->GetSize();
        const std::string name =
            child->GetLabel().utf8_string() + " (" + std::to_string(child->GetId()) + ")";
        if (hasText) {
            EXPECT_LE(best.x, size.x) << name << " is cut at the right";
        }
        EXPECT_LE(best.y, size.y) << name << " is cut at the bottom";
    }
}
