// Checking a written BMP against the input: the check's verdicts.
#include "symbol_check.h"

#include <gtest/gtest.h>

#include "file_test_support.h"
#include "symbol_bitmap.h"

namespace {

std::string WriteSymbol(const TempFolder& folder, std::vector<std::uint8_t>& data, int moduleSize) {
    GenerateSettings settings;
    settings.level = 1;
    settings.version = 1;
    settings.moduleSize = moduleSize;
    settings.inputData = data.data();
    settings.inputLength = static_cast<std::uint32_t>(data.size());
    settings.outputPath = folder / "check.bmp";
    EXPECT_EQ(WriteSymbolBitmap(settings), GenerateStatus::Ok);
    return settings.outputPath;
}

TEST(CliSymbolCheck, MatchMismatchAndUnreadable) {
    TempFolder folder;
    // The explicit length of 12 (6 + 1 + 4 + 1) keeps the zero byte and what follows; without it
    // the string would end at "binary".
    std::vector<std::uint8_t> data = BytesOf(std::string("binary\0data\xff", 12));
    for (const int m : {1, 2, 5}) {
        const std::string path = WriteSymbol(folder, data, m);
        EXPECT_EQ(CheckSymbolFile(path, data, false), SymbolCheck::Match) << "module size " << m;
        // "binary" is exactly the part before the zero byte, so a comparison that stopped there
        // would wrongly report a match.
        EXPECT_EQ(CheckSymbolFile(path, BytesOf("binary"), false), SymbolCheck::Mismatch);
    }
    WriteBytes(folder / "text.bmp", BytesOf("not a bitmap"));
    EXPECT_EQ(CheckSymbolFile(folder / "text.bmp", data, false), SymbolCheck::Unreadable);
    EXPECT_EQ(CheckSymbolFile(folder / "missing.bmp", data, false), SymbolCheck::Unreadable);
}

}  // namespace
