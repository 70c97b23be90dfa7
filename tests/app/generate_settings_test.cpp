// The closing messages and the size text.
#include "generate_settings.h"

#include <gtest/gtest.h>

#include "generate_command.h"

namespace {

// Runs the two text builders over tables of inputs and compares each result with its exact
// wording. Only the success text carries the version, so failure rows pass one that must leave no
// trace in the result.
TEST(AppGenerateSettings, EveryStatusHasItsClosingMessage) {
    const struct {
        GenerateStatus status;
        int version;
        const char* text;
    } cases[] = {
        {GenerateStatus::Ok, 5, "ＱＲコードを 5 型で生成しました"},
        {GenerateStatus::Ok, 40, "ＱＲコードを 40 型で生成しました"},
        {GenerateStatus::InputUnreadable, 5, "指定されたファイルが見つからないか、壊れています"},
        {GenerateStatus::CapacityExceeded, 5, "ＱＲコードの容量をオーバーしています"},
        {GenerateStatus::SaveFailed, 5, "ファイル保存に失敗しました"},
        {GenerateStatus::ArchiverUnavailable, 5, "Unlha32.dllが認識できません"},
        {static_cast<GenerateStatus>(5), 3,
         "ＱＲコードを 3 型で生成しました"},  // unknown values read as Ok
        {static_cast<GenerateStatus>(-1), 3, "ＱＲコードを 3 型で生成しました"},
    };
    for (const auto& c : cases) {
        // ExitCode only labels the row here, so a mismatch can be traced to its status, the two
        // out-of-range values included.
        EXPECT_EQ(ClosingMessage(c.status, c.version), c.text) << "status " << ExitCode(c.status);
    }
}

// Zero means that no size is known. 4294967296 is the row that catches a 32-bit cut: its low 32
// bits are 0, which would turn a real size into the "unknown" text.
TEST(AppGenerateSettings, SizeTextShowsSixtyFourBitSizes) {
    const struct {
        std::uint64_t size;
        const char* text;
    } cases[] = {
        {0, "サイズが取得できません"},
        {1, "1 byte"},
        {2953, "2953 byte"},
        {4294967295u, "4294967295 byte"},  // a real size, not the old "unknown" marker
        {4294967296u, "4294967296 byte"},
        {5368709120u, "5368709120 byte"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatSizeText(c.size), c.text);
    }
}

}  // namespace
