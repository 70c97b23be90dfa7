// WriteSymbolBitmap: the encoder's symbol as a file, and what the record
// holds afterwards.
#include "symbol_bitmap.h"

#include <gtest/gtest.h>

#include <random>

#include "bmp_test_reader.h"
#include "file_test_support.h"

namespace {

// Encodes known bytes into bitmap files in a temporary folder, then checks the file's length, its
// pixels and the settings record. The record is both input and output: WriteSymbolBitmap takes
// data, level and module size from it and stores the version it really used, so tests read the
// version after the call. The record only points into the caller's vector, which must therefore
// outlive it and keep its size.
GenerateSettings SettingsFor(std::vector<std::uint8_t>& data, int level, int version,
                             int moduleSize, const std::string& outputPath) {
    GenerateSettings settings;
    settings.level = level;
    settings.version = version;
    settings.moduleSize = moduleSize;
    settings.inputData = data.data();
    settings.inputLength = static_cast<std::uint32_t>(data.size());
    settings.outputPath = outputPath;
    return settings;
}

// version is the one asked for and versionUsed the one expected in the record afterwards; the two
// differ when the data needs a larger symbol.
struct SizeCase {
    std::size_t bytes;
    int level, version, moduleSize;
    int versionUsed;
    std::size_t fileBytes;
};

TEST(AppSymbolBitmap, FileLengthsOfTheSmallestAndLargestSymbols) {
    // Rows are padded to four bytes and follow 62 leading bytes. Version 1 at module size 2 is (21
    // + 8) * 2 = 58 pixels wide, so a row takes 8 bytes and the file 62 + 58 * 8 = 526. At version
    // 40 and size 20 it is 3700 pixels, 464 bytes a row, 1716862 in all.
    const SizeCase cases[] = {
        {3, 1, 1, 1, 1, 178},           {3, 1, 1, 2, 1, 526},
        {3, 1, 1, 4, 1, 1918},          {2953, 0, 1, 20, 40, 1716862},  // the most one symbol holds
        {100, 0, 1, 1, 5, 62 + 45 * 8},  // version 1 asked, version 5 needed
    };
    TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bytes << " bytes at module size " << c.moduleSize);
        std::vector<std::uint8_t> data = SeededBytes(c.bytes, 11);
        GenerateSettings settings =
            SettingsFor(data, c.level, c.version, c.moduleSize, folder / "symbol.bmp");
        ASSERT_EQ(WriteSymbolBitmap(settings), GenerateStatus::Ok);
        EXPECT_EQ(settings.version, c.versionUsed);
        const StoredPixels pixels(ReadBytes(settings.outputPath));
        EXPECT_EQ(pixels.bytes.size(), c.fileBytes);
        // 4 * version + 17 modules, plus a quiet zone of four on either side.
        EXPECT_EQ(pixels.side, (4 * c.versionUsed + 17 + 8) * c.moduleSize);
        EXPECT_EQ(settings.inputData, data.data()) << "the buffer stays the caller's";
    }
}

// The finder pattern at the top left: a dark 7x7 ring, a light 5x5 ring, a
// dark 3x3 core, then the light separator; the dark module at (8, n - 8).
TEST(AppSymbolBitmap, QuietZoneFinderAndDarkModuleSitAtTheirPixels) {
    TempFolder folder;
    for (const int m : {1, 3}) {
        SCOPED_TRACE(testing::Message() << "module size " << m);
        std::vector<std::uint8_t> data = BytesOf("Vantrel");
        GenerateSettings settings = SettingsFor(data, 1, 2, m, folder / "finder.bmp");
        ASSERT_EQ(WriteSymbolBitmap(settings), GenerateStatus::Ok);
        const StoredPixels pixels(ReadBytes(settings.outputPath));
        // Must follow the write, which may have raised the version. At version 2 this is 25
        // modules, so module size 3 gives a side of 99 pixels.
        const int n = 4 * settings.version + 17;
        const int side = pixels.side;
        ASSERT_EQ(side, (n + 8) * m);

        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                const bool inQuietZone =
                    x < 4 * m || y < 4 * m || x >= side - 4 * m || y >= side - 4 * m;
                if (inQuietZone) {
                    ASSERT_FALSE(pixels.Black(x, y))
                        << "quiet zone pixel (" << x << ", " << y << ")";
                }
            }
        }
        for (int mx = 0; mx <= 7; ++mx) {
            for (int my = 0; my <= 7; ++my) {
                // Distance from the finder's centre at (3, 3), the larger of the two axes: 0 and 1
                // are the core, 2 the light ring, 3 the dark ring and 4 the separator.
                const int ring = std::max(std::abs(mx - 3), std::abs(my - 3));
                const bool dark = ring != 2 && ring != 4;
                // Walks every pixel of one module, p % m across and p / m down; with m = 3, p = 5
                // is column 2 of row 1. The + 4 skips the quiet zone.
                for (int p = 0; p < m * m; ++p) {
                    const int x = (mx + 4) * m + p % m;
                    const int y = (my + 4) * m + p / m;
                    ASSERT_EQ(pixels.Black(x, y), dark)
                        << "finder module (" << mx << ", " << my << ")";
                }
            }
        }
        // The top-left module of the finder lies in the stored rows W-5m .. W-1-4m.
        const std::uint8_t* storedRow = pixels.StoredRow(side - 5 * m);
        // Reads the raw bit, where 0 is dark. Pixels run from the highest bit down: with m = 3 the
        // module starts at pixel 12, which is byte 1, shift 3.
        EXPECT_EQ((storedRow[(4 * m) / 8] >> (7 - (4 * m) % 8)) & 1, 0);
        // Module (8, n - 8) moved by the quiet zone's four lands at (12, n - 4).
        for (int p = 0; p < m * m; ++p) {
            EXPECT_TRUE(pixels.Black(12 * m + p % m, (n - 4) * m + p / m)) << "dark module";
        }
    }
}

// Without an argument it reads and writes the process's one record, as the
// dialog's commands share it.
TEST(AppSymbolBitmap, WithoutAnArgumentItWritesFromTheProcessRecord) {
    TempFolder folder;
    std::vector<std::uint8_t> data = SeededBytes(100, 3);
    // The shared record will point into this test's local vector, so the old value has to be back
    // before the test ends. The checks in between are EXPECTs, which do not return early.
    const GenerateSettings saved = generateSettings;
    generateSettings = SettingsFor(data, 0, 1, 1, folder / "record.bmp");
    EXPECT_EQ(WriteSymbolBitmap(), GenerateStatus::Ok);
    EXPECT_EQ(generateSettings.version, 5);
    EXPECT_EQ(ReadBytes(folder / "record.bmp").size(), std::size_t{62 + 45 * 8});
    generateSettings = saved;
}

TEST(AppSymbolBitmap, DataBeyondTheLevelWritesNothingAndKeepsTheRecord) {
    TempFolder folder;
    const std::string path = folder / "kept.bmp";
    // An older file under the output name shows that a refusal comes before the target is touched.
    WriteBytes(path, BytesOf("earlier"));
    std::vector<std::uint8_t> data = SeededBytes(2332, 5);  // one byte more than level M holds
    GenerateSettings settings = SettingsFor(data, 1, 7, 2, path);
    EXPECT_EQ(WriteSymbolBitmap(settings), GenerateStatus::CapacityExceeded);
    EXPECT_EQ(settings.version, 7);
    EXPECT_EQ(ReadBytes(path), BytesOf("earlier"));

    // No buffer, or an empty one, is refused the same way.
    settings.inputLength = 0;
    // The pointer is still valid here and only the length is zero; the next case turns that round,
    // so each condition is tested alone.
    EXPECT_EQ(WriteSymbolBitmap(settings), GenerateStatus::CapacityExceeded);
    settings.inputData = nullptr;
    settings.inputLength = 3;
    EXPECT_EQ(WriteSymbolBitmap(settings), GenerateStatus::CapacityExceeded);
    EXPECT_EQ(folder.Entries(), std::set<std::string>{"kept.bmp"});
}

TEST(AppSymbolBitmap, AFailedSaveReportsSaveFailedWithTheVersionChosen) {
    TempFolder folder;
    std::vector<std::uint8_t> data = SeededBytes(100, 9);
    GenerateSettings settings = SettingsFor(data, 0, 1, 2, folder / "no such folder/x.bmp");
    EXPECT_EQ(WriteSymbolBitmap(settings), GenerateStatus::SaveFailed);
    // The version is stored once the symbol is encoded, before saving is tried, so the record
    // holds 5 instead of the 1 asked for even though no file came of it.
    EXPECT_EQ(settings.version, 5);
    EXPECT_TRUE(folder.Entries().empty());

    FaultyFileOps full;
    // Calls are counted from 0, so one file call succeeds before the write fails. The empty folder
    // below then shows that the unfinished file was removed.
    full.failAt = 1;  // the first write
    full.failErrno = ENOSPC;
    settings.outputPath = folder / "full.bmp";
    EXPECT_EQ(WriteSymbolBitmap(settings, full), GenerateStatus::SaveFailed);
    EXPECT_TRUE(folder.Entries().empty());
}

}  // namespace
