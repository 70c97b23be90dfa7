// Printable sheets: the page files of each format, read back from their rendered pages by
// zxing-cpp to the whole set, labels and heading in the PDF's text, nothing left on failure.
#include "sheet_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>

#include "deferred_renames.h"
#include "file_test_support.h"
#include "structured_append.h"
#include "symbol_encoder.h"
#include "symbol_set_reader.h"

namespace {

// Covers both name helpers. The ending matches in either case and keeps its spelling, but it needs
// a dot and a name before it, so "dir/.pdf" and "pdf" are refused.
TEST(SheetWriter, FormatAndPageNames) {
    const struct {
        const char* path;
        bool known;
        SheetFormat format;
        // The page index starts at 0 while the number in the file name starts at 1: page 1 of 4
        // gives "BACKUP-2.PNG". A PDF holds all its pages in one file and a sheet of one page
        // needs no number, so both keep the path as given.
        int page, pages;
        const char* pageFile;
    } cases[] = {
        {"backup.pdf", true, SheetFormat::Pdf, 2, 4, "backup.pdf"},
        {"dir/BACKUP.PNG", true, SheetFormat::Png, 1, 4, "dir/BACKUP-2.PNG"},
        {"one.svg", true, SheetFormat::Svg, 0, 1, "one.svg"},
        {"a.svg", true, SheetFormat::Svg, 0, 3, "a-1.svg"},
        {"backup.jpg", false, SheetFormat::Pdf, 0, 1, ""},
        {"dir/.pdf", false, SheetFormat::Pdf, 0, 1, ""},
        {"pdf", false, SheetFormat::Pdf, 0, 1, ""},
    };
    for (const auto& c : cases) {
        // For an unknown ending only the return value is checked, not what is left in this
        // variable.
        SheetFormat format = SheetFormat::Pdf;
        ASSERT_EQ(SheetFormatFor(c.path, format), c.known) << c.path;
        if (c.known) {
            EXPECT_EQ(format, c.format) << c.path;
            EXPECT_EQ(SheetPagePath(c.path, format, c.page, c.pages), c.pageFile) << c.path;
        }
    }
}

// A set of `total` symbols of one version with seeded bytes, as the sheet takes them.
struct SheetSet {
    // The shares of all symbols end to end, which is what a complete read must join to.
    std::vector<std::uint8_t> message;
    std::vector<SheetSymbol> symbols;
    // Decimal text, because it is compared with the id the reader reports as a string.
    std::string parity;
};

// Builds a structured-append set in which every symbol is filled to its capacity, so the message
// length is always the share times the total and no symbol is left partly empty.
SheetSet MakeSet(int total, int version, int level) {
    SheetSet set;
    const int share = StructuredAppendCapacity(version, level);
    set.message = SeededBytes(static_cast<std::size_t>(share * total), 11u * total);
    int parity = 0;
    // Structured append puts one parity byte in every symbol: the XOR of the whole message, not of
    // the symbol's own share. It has to be complete before the first symbol is encoded.
    for (const std::uint8_t b : set.message) {
        parity ^= b;
    }
    set.parity = std::to_string(parity);
    auto e = std::make_unique<SymbolEncoder>();
    // One encoder serves all positions and each run overwrites its modules, so they are copied out
    // before the next symbol is encoded.
    for (int position = 0; position < total; ++position) {
        // EXPECT, as a fatal ASSERT can't be used in a function that returns a value.
        EXPECT_EQ(
            e->EncodeStructuredAppend(level, version, 0, -1, set.message.data() + position * share,
                                      share, position, total, parity),
            1);
        // This reference holds only until the next emplace_back, which may move the vector's
        // elements.
        SheetSymbol& symbol = set.symbols.emplace_back();
        symbol.side = e->symbolSize;
        symbol.modules.resize(static_cast<std::size_t>(symbol.side) * symbol.side);
        for (int y = 0; y < symbol.side; ++y) {
            for (int x = 0; x < symbol.side; ++x) {
                // The encoder indexes by column first, the sheet takes rows one after another.
                // With a side of 21, module (3, 2) goes to 2 * 21 + 3 = 45.
                symbol.modules[static_cast<std::size_t>(y) * symbol.side + x] = e->modules[x][y];
            }
        }
    }
    return set;
}

// Joins what was read by position and checks every structured-append field on the way.
void ExpectWholeSet(const std::vector<ReadSymbol>& read, const SheetSet& set) {
    const int total = static_cast<int>(set.symbols.size());
    // The map sorts by position, so the order in which symbols are found on a page doesn't matter.
    // A symbol found twice fills the same entry, and a lost one leaves the map short.
    std::map<int, std::vector<std::uint8_t>> byPosition;
    for (const ReadSymbol& symbol : read) {
        EXPECT_EQ(symbol.size, total);
        EXPECT_EQ(symbol.id, set.parity);
        byPosition[symbol.index] = symbol.bytes;
    }
    // A failure here ends only this helper; the calling test goes on with its next statement.
    ASSERT_EQ(static_cast<int>(byPosition.size()), total);
    std::vector<std::uint8_t> joined;
    for (const auto& [position, bytes] : byPosition) {
        joined.insert(joined.end(), bytes.begin(), bytes.end());
    }
    EXPECT_EQ(joined, set.message);
}

// The count of 7 is plain text to the writer: the sheets of five symbols and of one use other
// totals, and the five-symbol ones carry this same heading.
const std::string heading = "報告書.pdf — 9,000 バイト、7 枚 (レベル H)";
const std::string restoreLine = "復元: vantrel-cli --restore この紙のスキャン画像";

// Seven of the largest symbols need two A4 or Letter pages, four and then three, so the set can be
// joined only from both pages.
TEST(SheetWriter, PdfPagesReadBackToTheWholeSet) {
    for (const Paper paper : {Paper::A4, Paper::Letter}) {
        SCOPED_TRACE(static_cast<int>(paper));
        TempFolder folder;
        const SheetSet set = MakeSet(7, 40, 3);
        std::vector<std::string> paths;
        DeferredRenames renames;
        ASSERT_EQ(WriteSheet(folder / "set.pdf", SheetFormat::Pdf, paper, heading, restoreLine,
                             set.symbols, renames, paths),
                  SheetResult::Written);
        // Until Publish the pending file may show as one entry or as none, so both are accepted
        // here. The exact name is checked after publishing.
        EXPECT_TRUE(folder.Entries().empty() || folder.Entries().size() == 1);
        ASSERT_TRUE(renames.Publish());
        ASSERT_EQ(paths, std::vector<std::string>{folder / "set.pdf"});
        EXPECT_EQ(folder.Entries(), std::set<std::string>{"set.pdf"});

        std::vector<ReadSymbol> read;
        // The renderer counts pages from 1, unlike SheetPagePath, which counts from 0.
        for (int page = 1; page <= 2; ++page) {
            const auto onPage = ReadAllSymbols(RenderPdfPage(folder / "set.pdf", page, 300));
            EXPECT_EQ(onPage.size(), page == 1 ? 4u : 3u) << "page " << page;
            read.insert(read.end(), onPage.begin(), onPage.end());
        }
        ExpectWholeSet(read, set);
        EXPECT_TRUE(RenderPdfPage(folder / "set.pdf", 3, 72).pixels.empty());  // two pages only

        // The text file goes into the same folder, so it may be made only after the check that the
        // PDF is the sole entry.
        const std::string text = folder / "set.txt";
        ASSERT_EQ(std::system(("pdftotext -enc UTF-8 " + ShellQuoted(folder / "set.pdf") + " " +
                               ShellQuoted(text))
                                  .c_str()),
                  0);
        const auto words = ReadBytes(text);
        const std::string shown(words.begin(), words.end());
        // Labels show the position counted from 1 and the total. Of the heading and restore line
        // only short pieces are searched for, so a line break elsewhere in them does no harm.
        for (const char* expected :
             {"1 / 7", "4 / 7", "7 / 7", "報告書.pdf", "--restore", "0.51 mm"}) {
            EXPECT_NE(shown.find(expected), std::string::npos) << expected;
        }
    }
}

// Unlike a PDF, these formats yield one path per page, and the set is whole only when the symbols
// from both files are put together.
TEST(SheetWriter, PngAndSvgTakeAFilePerPage) {
    TempFolder folder;
    const SheetSet set = MakeSet(5, 40, 0);  // four on the first page, one on the second
    for (const SheetFormat format : {SheetFormat::Png, SheetFormat::Svg}) {
        SCOPED_TRACE(format == SheetFormat::Png ? "PNG" : "SVG");
        const std::string path = folder / (format == SheetFormat::Png ? "set.png" : "set.svg");
        std::vector<std::string> paths;
        DeferredRenames renames;
        ASSERT_EQ(
            WriteSheet(path, format, Paper::A4, heading, restoreLine, set.symbols, renames, paths),
            SheetResult::Written);
        ASSERT_TRUE(renames.Publish());
        ASSERT_EQ(paths.size(), 2u);
        std::vector<ReadSymbol> read;
        for (const std::string& page : paths) {
            // An SVG is read as a viewer shows it: rendered at 300 pixels per inch.
            const GreyImage image =
                format == SheetFormat::Png
                    ? LoadGreyImage(page)
                    : GreyImageFromCommand("rsvg-convert -d 300 -p 300 -b white " +
                                           ShellQuoted(page) +
                                           " | /usr/bin/convert - -colorspace gray -depth 8 "
                                           "pgm:-");
            const auto onPage = ReadAllSymbols(image);
            read.insert(read.end(), onPage.begin(), onPage.end());
        }
        ExpectWholeSet(read, set);
    }
    // A4 at 300 pixels per inch.
    const GreyImage first = LoadGreyImage(folder / "set-1.png");
    // 210 mm / 25.4 * 300 = 2480.3 and 297 mm / 25.4 * 300 = 3507.9, each rounded to the nearest
    // pixel.
    EXPECT_EQ(first.width, 2480);
    EXPECT_EQ(first.height, 3508);
}

// A file name is any bytes; cairo refuses text that is not Unicode (and would end the whole
// sheet), so whatever is not becomes U+FFFD: stray bytes, cut sequences, overlong forms,
// surrogates, code points past U+10FFFF and the noncharacters.
TEST(SheetWriter, HeadingsThatAreNotUnicodeStillDraw) {
    const SheetSet set = MakeSet(1, 1, 0);
    // In order: a stray byte, a three-byte sequence lacking its last byte, an overlong slash, the
    // surrogate U+D800, the value 0x110000, and the noncharacters U+FFFE and U+FDD0.
    for (const char* name : {"\xFF.bin", "cut \xE3\x81", "\xC0\xAF", "\xED\xA0\x80",
                             "\xF4\x90\x80\x80", "\xEF\xBF\xBE", "\xEF\xB7\x90"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(name)));
        TempFolder folder;
        std::vector<std::string> paths;
        DeferredRenames renames;
        // The result alone is the check, since a text error in cairo would fail the sheet. Nothing
        // is published.
        EXPECT_EQ(WriteSheet(folder / "set.pdf", SheetFormat::Pdf, Paper::A4, name, restoreLine,
                             set.symbols, renames, paths),
                  SheetResult::Written);
    }
}

TEST(SheetWriter, AFailureLeavesNoFile) {
    const SheetSet set = MakeSet(5, 20, 1);
    for (const SheetFormat format : {SheetFormat::Pdf, SheetFormat::Png}) {
        // Each round fails one file call, counted from 0. Rounds past the last call of a format
        // meet no failure and end as Written.
        for (int failAt = 0; failAt < 12; ++failAt) {
            TempFolder folder;
            FaultyFileOps faulty;
            faulty.failAt = failAt;
            std::vector<std::string> paths;
            {
                // The inner block destroys the renames before the folder is inspected, so that
                // whatever they still held is gone by then.
                DeferredRenames renames(faulty);
                const SheetResult result =
                    WriteSheet(folder / (format == SheetFormat::Pdf ? "s.pdf" : "s.png"), format,
                               Paper::A4, heading, restoreLine, set.symbols, renames, paths);
                if (result == SheetResult::Written) {
                    continue;  // never published
                }
                EXPECT_EQ(result, SheetResult::Failed);
            }
            EXPECT_TRUE(folder.Entries().empty()) << failAt;
        }
    }
}

}  // namespace
