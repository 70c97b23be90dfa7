// The texts the main dialog shows besides its template, in UTF-8.
#pragma once

// Generate command.
inline constexpr const char* noInputWarningText = "エンコードするファイルが指定されていません";
inline constexpr const char* noInputWarningCaption = "警告";
inline constexpr const char* closingMessageCaption = "Vantrel";
inline constexpr const char* saveDialogFilter = "Bitmapファイル(*.bmp)|*.bmp|その他(*.*)|*.*|";
inline constexpr const char* saveDialogDefaultExtension = "bmp";

// Browse command.
inline constexpr const char* openDialogFilter = "全てのファイル(*.*)|*.*|";
inline constexpr const char* openDialogDefaultExtension = "*";

// The file choosers' own titles and overwrite question. %s is the file's name.
inline constexpr const char* saveDialogTitle = "名前を付けて保存";
inline constexpr const char* openDialogTitle = "ファイルを開く";
inline constexpr const char* overwriteQuestion = "%s は既に存在します。\n上書きしますか?";

// The system menu's own entry, which the About entry follows.
inline constexpr const char* closeMenuText = "閉じる(&C)";

// View command: why nothing was opened. %s is the symbol's path.
inline constexpr const char* viewNothingWrittenText =
    "表示するシンボルがありません。\n先に「QRcode生成」でシンボルを保存してください。";
inline constexpr const char* viewFileMissingText = "シンボルのファイルが見つかりません:\n%s";
inline constexpr const char* viewNoProgramText = "シンボルを開くプログラムを起動できませんでした。";

// Files dropped on the dialog that it cannot take.
inline constexpr const char* dropSeveralFilesText = "ドロップできるファイルは一つだけです。";
inline constexpr const char* dropFolderText =
    "フォルダーはエンコードできません。ファイルをドロップしてください。";
