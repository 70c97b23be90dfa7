#include "generate_settings.h"

#include <cstdio>

// Start values are the member initialisers: level M, automatic version,
// automatic mask, 4 pixels per module, no input held, no output chosen.
GenerateSettings generateSettings;

std::string ClosingMessage(int status, int version) {
    switch (status) {
        case InputUnreadable:
            return "指定されたファイルが見つからないか、壊れています";
        case CapacityExceeded:
            return "ＱＲコードの容量をオーバーしています";
        case SaveFailed:
            return "ファイル保存に失敗しました";
        case ArchiverUnavailable:
            return "Unlha32.dllが認識できません";
        default: {
            char text[64];
            std::snprintf(text, sizeof text, "ＱＲコードを %d 型で生成しました", version);
            return text;
        }
    }
}
