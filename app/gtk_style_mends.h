// Small mends to the desktop theme so that controls fit rectangles measured
// for a denser dialog font.
#pragma once

class wxDialog;

// Marks `dialog` as one of ours and makes sure the program's style sheet is
// installed on its screen (once per process).
void ApplyDialogStyleMends(wxDialog& dialog);

class wxWindow;

// Keeps a file chooser that is about to be shown within the work area of the
// owner's monitor, centred on `owner` (or on the monitor without one): the
// desktop's chooser picks its own size, which may exceed a small screen.
void FitFileChooser(wxDialog& chooser, wxWindow* owner);
