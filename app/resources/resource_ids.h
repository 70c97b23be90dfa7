// Identifiers of the program's resources and of the dialogs' controls.
#pragma once

// Dialog templates, string and icon.
inline constexpr int IDD_ABOUTBOX = 100;
inline constexpr int IDS_ABOUTBOX = 101;
inline constexpr int IDD_MAIN_DIALOG = 102;
inline constexpr int IDR_MAINFRAME = 128;

// The dialog manager's standard buttons.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;

// Controls of the main dialog.
inline constexpr int IDC_PATH_EDIT = 1000;
inline constexpr int IDC_BROWSE = 1001;
inline constexpr int IDC_LEVEL_COMBO = 1002;
inline constexpr int IDC_MODULE_SIZE_COMBO = 1003;
inline constexpr int IDC_GENERATE = 1004;
inline constexpr int IDC_VERSION_COMBO = 1005;
inline constexpr int IDC_VIEW_SYMBOL = 1006;
inline constexpr int IDC_SIZE_TEXT = 1007;
inline constexpr int IDC_LHA_CHECK = 1009;

// Commands of the system menu. The low four bits of a system command are the
// window manager's own, so handlers compare (id & 0xFFF0).
inline constexpr int IDM_ABOUTBOX = 0x0010;
inline constexpr int SC_CLOSE = 0xF060;
