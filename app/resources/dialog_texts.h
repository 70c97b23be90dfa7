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
