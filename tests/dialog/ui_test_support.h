// Helpers for tests that drive the real dialogs on the test's X display.
#pragma once

#include <wx/app.h>
#include <wx/timer.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// Runs the event loop until `done` holds or `timeout` passes; true when it held.
bool PollUntil(const std::function<bool()>& done,
               std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Runs the event loop for `duration`, e.g. to let the display catch up.
void RunEventsFor(std::chrono::milliseconds duration);

// Steps that run from a timer, so they also run inside the nested loops of
// modal dialogs and popup menus: each step waits for its condition, then acts.
class TimedScript : public wxTimer {
  public:
    struct Step {
        std::function<bool()> ready;
        std::function<void()> act;
    };
    TimedScript() = default;
    ~TimedScript() override { Stop(); }
    void Add(std::function<bool()> ready, std::function<void()> act) {
        m_steps.push_back({std::move(ready), std::move(act)});
    }
    void Begin() { Start(50); }
    bool Finished() const { return m_next == m_steps.size(); }
    void Notify() override;

  private:
    std::vector<Step> m_steps;
    std::size_t m_next = 0;
};

// A fresh folder, removed with everything in it at the end of the test.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& Path() const { return m_path; }
    std::string operator/(const std::string& name) const { return (m_path / name).string(); }

  private:
    std::filesystem::path m_path;
};

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> ReadBytes(const std::string& path);
// `count` bytes from a seeded generator.
std::vector<std::uint8_t> SeededBytes(std::size_t count, std::uint32_t seed);

// The X window of a top-level window, and a screenshot of it (or of the whole
// screen for 0) written as PNG by ImageMagick's import. True when written.
unsigned long XWindowOf(wxWindow& window);
// The id of the child of `dialog` that has the keyboard focus (or holds the
// widget that has it, as a combo box holds its button); wxID_NONE for none.
int FocusedChildId(wxWindow& dialog);

// The X window of the toolkit's file chooser while one is on the screen, or 0.
// (It is not among the program's own top-level windows.)
unsigned long ShownFileChooser();
// The filters of the chooser on the screen: each one's name and whether it
// lets a file of the given name be listed.
struct ChooserFilter {
    std::string name;
    bool matches = false;
};
std::vector<ChooserFilter> ShownChooserFilters(const std::string& fileName);
// The folder the chooser on the screen shows, or "".
std::string ShownChooserFolder();

// The toolkit's own dialogs while one is on the screen: the file chooser and
// the message box.
enum class ShownDialog { FileChooser, MessageBox };
// Its X window, or 0 when none is shown.
unsigned long ShownWindow(ShownDialog kind);
// The labels of its visible buttons (mnemonics marked with '_'), found
// through its widget tree, and its title.
std::vector<std::string> ShownButtonLabels(ShownDialog kind);
std::string ShownDialogTitle(ShownDialog kind);
// Ends it with a GTK response (GTK_RESPONSE_CANCEL -6, GTK_RESPONSE_OK -5, ...).
void RespondToShownDialog(ShownDialog kind, int response);

// A window's rectangle in screen pixels, its frame excluded.
struct ScreenRect {
    int x = 0, y = 0, width = 0, height = 0;
};
ScreenRect WindowOnScreen(unsigned long xWindow);
bool TakeScreenshot(unsigned long xWindow, const std::string& pngPath);
// Width and height from a PNG file's header; {0, 0} when it is none.
wxSize PngSize(const std::string& pngPath);
// The folder for screenshots in the build tree, created if needed.
std::string ScreenshotFolder();

// Expects every label, button, check box, combo box and edit among the
// children of `dialog` to fit its content in its rectangle, so nothing is cut.
void ExpectContentFits(wxWindow& dialog);

// Asks an X window to close as a window manager's close box does
// (WM_DELETE_WINDOW), on the display of $DISPLAY.
void RequestWindowClose(unsigned long xWindow);

// Runs a program with the test's environment and returns its exit status, or
// -1 when it did not end normally within `timeout` (it is killed then).
int RunProgram(const std::vector<std::string>& argv,
               std::chrono::milliseconds timeout = std::chrono::seconds(20));

// What a shell command line writes on standard output, without the trailing
// newlines.
std::string CommandOutput(const std::string& command);

// The built program.
std::string ProgramPath();

// Warnings and criticals GTK and GLib logged since the process started (or
// since the last clear); they mean a widget was sized or used wrongly.
void CaptureToolkitWarnings();
std::vector<std::string>& ToolkitWarnings();
