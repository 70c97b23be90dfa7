// Small mends to the desktop theme so that controls fit rectangles measured
// for a denser dialog font.
#pragma once

class wxDialog;

// Marks `dialog` as one of ours and makes sure the program's style sheet is
// installed on its screen (once per process).
void ApplyDialogStyleMends(wxDialog& dialog);
