/*
 * Holds the process's one settings record and turns a command's status into its closing text. Both
 * message functions look the status up in the same table and pass the chosen format through the
 * same version step, so they differ only in language: one takes the Japanese column as it stands,
 * the other looks up a translation of the English one.
 */
#include "generate_settings.h"

#include <cstdio>

#include "translated_text.h"

// Start values are the member initialisers: level M, automatic version,
// automatic mask, 4 pixels per module, no input held, no output chosen.
GenerateSettings generateSettings;

namespace {

// Each status's message: the catalog's English and the dialog's Japanese.
struct ClosingText {
    GenerateStatus status;
    const char* english;
    const char* japanese;
};

constexpr ClosingText closingTexts[] = {
    {GenerateStatus::Ok, MarkedForTranslation("Generated a QR Code of version %d"),
     "ＱＲコードを %d 型で生成しました"},
    {GenerateStatus::InputUnreadable, MarkedForTranslation("The file was not found or is damaged"),
     "指定されたファイルが見つからないか、壊れています"},
    {GenerateStatus::CapacityExceeded,
     MarkedForTranslation("The data exceeds the capacity of a QR Code"),
     "ＱＲコードの容量をオーバーしています"},
    {GenerateStatus::SaveFailed, MarkedForTranslation("Saving the file failed"),
     "ファイル保存に失敗しました"},
    {GenerateStatus::ArchiverUnavailable,
     MarkedForTranslation("The archiver module unlha32.so is not recognised"),
     "Unlha32.dllが認識できません"},
};

const ClosingText& ClosingTextOf(GenerateStatus status) {
    for (const ClosingText& text : closingTexts) {
        if (text.status == status) {
            return text;
        }
    }
    // A status without a row falls back to index 0, so the Ok row has to stay first.
    return closingTexts[0];
}

std::string WithVersion(const ClosingText& entry, const char* format, int version) {
    // Only the Ok texts hold a %d; the others are returned as they are and never used as a format.
    if (entry.status != GenerateStatus::Ok) {
        return format;
    }
    // The Ok text with its number has to fit 127 bytes in either language; snprintf cuts a longer
    // one.
    char text[128];
    std::snprintf(text, sizeof text, format, version);
    return text;
}

}  // namespace

std::string ClosingMessage(GenerateStatus status, int version) {
    const ClosingText& entry = ClosingTextOf(status);
    return WithVersion(entry, entry.japanese, version);
}

std::string TranslatedClosingMessage(GenerateStatus status, int version) {
    const ClosingText& entry = ClosingTextOf(status);
    return WithVersion(entry, Translated(entry.english), version);
}
