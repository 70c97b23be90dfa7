// Printable sheets: the page files of each format, read back from their rendered pages by
// zxing-cpp to the whole set, labels and heading in the PDF's text, nothing left on failure.
#include "sheet_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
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

// What a sheet of `set` says: its name, its bytes for the SHA-256, a fixed date and a note.
SheetContent ContentOf(const SheetSet& set, const std::string& name = "報告書.pdf") {
    SheetContent content;
    content.facts.fileName = name;
    content.facts.fileSize = set.message.size();
    content.facts.level = 3;
    content.facts.version = 40;
    content.facts.created = 1798761600;  // 2027-01-01 00:00 UTC
    content.facts.note = "箱 3 <税務> & \"控え\"";
    content.original = &set.message;
    return content;
}

TEST(SheetWriter, PdfPagesReadBackToTheWholeSet) {
    for (const Paper paper : {Paper::A4, Paper::Letter}) {
        SCOPED_TRACE(static_cast<int>(paper));
        TempFolder folder;
        const SheetSet set = MakeSet(7, 40, 3);
        std::vector<std::string> paths;
        DeferredRenames renames;
        ASSERT_EQ(WriteSheet(folder / "set.pdf", SheetFormat::Pdf, paper, ContentOf(set),
                             set.symbols, renames, paths)
                      .result,
                  SheetResult::Written);
        EXPECT_TRUE(folder.Entries().empty() || folder.Entries().size() == 1);
        ASSERT_TRUE(renames.Publish());
        ASSERT_EQ(paths, std::vector<std::string>{folder / "set.pdf"});
        EXPECT_EQ(folder.Entries(), std::set<std::string>{"set.pdf"});

        std::vector<ReadSymbol> read;
        for (int page = 1; page <= 2; ++page) {
            const auto onPage = ReadAllSymbols(RenderPdfPage(folder / "set.pdf", page, 300));
            EXPECT_EQ(onPage.size(), page == 1 ? 4u : 3u) << "page " << page;
            read.insert(read.end(), onPage.begin(), onPage.end());
        }
        ExpectWholeSet(read, set);
        EXPECT_TRUE(RenderPdfPage(folder / "set.pdf", 3, 72).pixels.empty());  // two pages only

        const std::string text = folder / "set.txt";
        ASSERT_EQ(std::system(("pdftotext -enc UTF-8 " + ShellQuoted(folder / "set.pdf") + " " +
                               ShellQuoted(text))
                                  .c_str()),
                  0);
        const auto words = ReadBytes(text);
        const std::string shown(words.begin(), words.end());
        for (const char* expected :
             {"1 / 7", "4 / 7", "7 / 7", "報告書.pdf", "--restore", "module 0.51 mm"}) {
            EXPECT_NE(shown.find(expected), std::string::npos) << expected;
        }
    }
}

TEST(SheetWriter, PngAndSvgTakeAFilePerPage) {
    TempFolder folder;
    const SheetSet set = MakeSet(5, 40, 0);  // four on the first page, one on the second
    for (const SheetFormat format : {SheetFormat::Png, SheetFormat::Svg}) {
        SCOPED_TRACE(format == SheetFormat::Png ? "PNG" : "SVG");
        const std::string path = folder / (format == SheetFormat::Png ? "set.png" : "set.svg");
        std::vector<std::string> paths;
        DeferredRenames renames;
        ASSERT_EQ(
            WriteSheet(path, format, Paper::A4, ContentOf(set), set.symbols, renames, paths).result,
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
    EXPECT_EQ(first.width, 2480);
    EXPECT_EQ(first.height, 3508);
}

std::string PdfText(const std::string& pdf) {
    const std::string text = pdf + ".txt";
    EXPECT_EQ(
        std::system(("pdftotext -enc UTF-8 " + ShellQuoted(pdf) + " " + ShellQuoted(text)).c_str()),
        0);
    // Lines as one text: a phrase may be wrapped anywhere.
    std::string shown;
    for (const std::uint8_t c : ReadBytes(text)) {
        const bool space = c == '\n' || c == ' ' || c == '\f';
        if (!space || (!shown.empty() && shown.back() != ' ')) {
            shown += space ? ' ' : static_cast<char>(c);
        }
    }
    return shown;
}

// Recovery symbols follow the data members and are labelled "R1 / 2", and the heading and
// the paragraph speak of them; the longest paragraph (packed, with recovery symbols) is
// never cut short.
TEST(SheetWriter, RecoverySymbolsAreLabelledAndExplained) {
    SheetSet set = MakeSet(5, 25, 1);
    for (int i = 3; i < 5; ++i) {
        set.symbols[static_cast<std::size_t>(i)].recoveryIndex = i - 3;
        set.symbols[static_cast<std::size_t>(i)].recoveryCount = 2;
    }
    // The English texts as the code holds them (the tool's tests cover the catalog's Japanese);
    // words compared without spaces, as a line may break between any two of them.
    const auto bare = [](std::string text) {
        std::erase(text, ' ');
        return text;
    };
    const std::vector<const char*> words = {"1 / 3",
                                            "3 / 3",
                                            "R1 / 2",
                                            "R2 / 2",
                                            "3 symbols (level Q",
                                            "+ 2 recovery symbols",
                                            "LZH extractor",
                                            "any 2 of the symbols may be missing",
                                            "doc/FORMAT.md describes them)."};
    for (const Paper paper : {Paper::A4, Paper::Letter}) {
        TempFolder folder;
        SheetContent content = ContentOf(set, "report.pdf");
        content.facts.packed = true;
        content.facts.archiveSize = 4000;
        content.facts.level = 2;
        std::vector<std::string> paths;
        DeferredRenames renames;
        ASSERT_EQ(WriteSheet(folder / "r.pdf", SheetFormat::Pdf, paper, content, set.symbols,
                             renames, paths)
                      .result,
                  SheetResult::Written);
        ASSERT_TRUE(renames.Publish());
        const std::string shown = bare(PdfText(folder / "r.pdf"));
        for (const char* word : words) {
            EXPECT_NE(shown.find(bare(word)), std::string::npos) << word << "\n" << shown;
        }
        EXPECT_EQ(shown.find("4/"), std::string::npos) << "no data member numbered past 3";
    }
}

// The ink of rows `from` to `to` (not included) of a page: the first and last dark rows and
// columns, in dots of 1/300 inch.
struct InkBox {
    int left = -1, right = -1, top = -1, bottom = -1;
};

InkBox InkOf(const GreyImage& page, int from, int to) {
    InkBox box;
    for (int y = from; y < to; ++y) {
        for (int x = 0; x < page.width; ++x) {
            if (page.pixels[static_cast<std::size_t>(y) * page.width + x] < 128) {
                box.left = box.left < 0 || x < box.left ? x : box.left;
                box.right = x > box.right ? x : box.right;
                box.top = box.top < 0 ? y : box.top;
                box.bottom = y;
            }
        }
    }
    return box;
}

// A printed page keeps 10 mm of paper clear on every side, for printers that cannot reach
// the edge, and sits in the middle of the paper: the symbols as far from the left edge as
// from the right, and the page's ink as far from the top as from the bottom, within a
// millimetre, on both papers for small and large symbols.
TEST(SheetWriter, PagesKeepTenMillimetreMarginsAndAreCentred) {
    const double tenMm = 10.0 * dotsPerInch / 25.4;
    const double oneMm = dotsPerInch / 25.4;
    for (const Paper paper : {Paper::A4, Paper::Letter}) {
        for (const int version : {1, 10, 25, 40}) {
            SCOPED_TRACE(testing::Message()
                         << "paper " << static_cast<int>(paper) << ", version " << version);
            const SheetGeometry g = SheetGeometryFor(paper, 4 * version + 17);
            // A first row of cells full from edge to edge.
            const SheetSet set = MakeSet(std::min(16, g.columns * g.rows), version, 0);
            TempFolder folder;
            std::vector<std::string> paths;
            DeferredRenames renames;
            ASSERT_EQ(WriteSheet(folder / "m.pdf", SheetFormat::Pdf, paper, ContentOf(set),
                                 set.symbols, renames, paths)
                          .result,
                      SheetResult::Written);
            ASSERT_TRUE(renames.Publish());
            const GreyImage page = RenderPdfPage(folder / "m.pdf", 1, 300);
            ASSERT_EQ(page.width, paperSizes[static_cast<int>(paper)].width);
            const InkBox ink = InkOf(page, 0, page.height);
            const int bottomMargin = page.height - 1 - ink.bottom;
            EXPECT_GE(ink.left, tenMm);
            EXPECT_GE(page.width - 1 - ink.right, tenMm);
            EXPECT_GE(ink.top, tenMm);
            EXPECT_GE(bottomMargin, tenMm);
            EXPECT_LE(std::abs(ink.top - bottomMargin), oneMm);
            const InkBox symbols = InkOf(page, g.gridTop, g.gridTop + g.cell);
            EXPECT_LE(std::abs(symbols.left - (page.width - 1 - symbols.right)), oneMm);
        }
    }
}

// A name or a note wider than the page is cut to a line ending in "…", inside the margins.
TEST(SheetWriter, TooLongANameOrNoteEndsInAnEllipsis) {
    const SheetSet set = MakeSet(2, 5, 0);
    SheetContent content = ContentOf(set, std::string(240, 'W') + "-END");
    content.facts.note = std::string(60, 'N') + " 長いメモ" + std::string(100, 'x') + " TAIL";
    TempFolder folder;
    std::vector<std::string> paths;
    DeferredRenames renames;
    ASSERT_EQ(WriteSheet(folder / "l.pdf", SheetFormat::Pdf, Paper::A4, content, set.symbols,
                         renames, paths)
                  .result,
              SheetResult::Written);
    ASSERT_TRUE(renames.Publish());
    const std::string shown = PdfText(folder / "l.pdf");
    EXPECT_EQ(shown.find("-END"), std::string::npos);
    EXPECT_EQ(shown.find("TAIL"), std::string::npos);
    EXPECT_NE(shown.find("WWW…"), std::string::npos) << shown;
    EXPECT_NE(shown.find("x…"), std::string::npos) << shown;
    const GreyImage page = RenderPdfPage(folder / "l.pdf", 1, 300);
    const InkBox ink = InkOf(page, 0, page.height);
    EXPECT_GE(page.width - 1 - ink.right, 10.0 * dotsPerInch / 25.4);
}

// A file name is any bytes; cairo refuses text that is not Unicode (and would end the whole
// sheet), so whatever is not becomes U+FFFD: stray bytes, cut sequences, overlong forms,
// surrogates, code points past U+10FFFF and the noncharacters.
TEST(SheetWriter, HeadingsThatAreNotUnicodeStillDraw) {
    const SheetSet set = MakeSet(1, 1, 0);
    for (const char* name : {"\xFF.bin", "cut \xE3\x81", "\xC0\xAF", "\xED\xA0\x80",
                             "\xF4\x90\x80\x80", "\xEF\xBF\xBE", "\xEF\xB7\x90"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(name)));
        TempFolder folder;
        std::vector<std::string> paths;
        DeferredRenames renames;
        EXPECT_EQ(WriteSheet(folder / "set.pdf", SheetFormat::Pdf, Paper::A4, ContentOf(set, name),
                             set.symbols, renames, paths)
                      .result,
                  SheetResult::Written);
    }
}

TEST(SheetWriter, AFailureLeavesNoFile) {
    const SheetSet set = MakeSet(5, 20, 1);
    for (const SheetFormat format : {SheetFormat::Pdf, SheetFormat::Png}) {
        for (int failAt = 0; failAt < 12; ++failAt) {
            TempFolder folder;
            FaultyFileOps faulty;
            faulty.failAt = failAt;
            std::vector<std::string> paths;
            {
                DeferredRenames renames(faulty);
                const std::string path = folder / (format == SheetFormat::Pdf ? "s.pdf" : "s.png");
                const SheetOutcome outcome = WriteSheet(path, format, Paper::A4, ContentOf(set),
                                                        set.symbols, renames, paths);
                if (outcome.result == SheetResult::Written) {
                    continue;  // never published
                }
                EXPECT_EQ(outcome.result, SheetResult::Failed);
                // The cause is the failing call's, as the page file's writer recorded it.
                EXPECT_EQ(outcome.cause.error, EIO) << failAt << " " << outcome.cause.Describe();
                EXPECT_EQ(outcome.cause.path.rfind(folder.path, 0), 0u) << outcome.cause.path;
            }
            EXPECT_TRUE(folder.Entries().empty()) << failAt;
        }
    }
}

// A page file that cannot be begun gives its writer's own cause, which names what failed: here
// the folder that is missing, as a single symbol's output does.
TEST(SheetWriter, APageFileThatCannotBeWrittenGivesItsWritersCause) {
    const SheetSet set = MakeSet(2, 10, 1);
    TempFolder folder;
    std::vector<std::string> paths;
    const SheetOutcome outcome = WriteSheet(folder / "nodir/s.pdf", SheetFormat::Pdf, Paper::A4,
                                            ContentOf(set), set.symbols, SystemFileOps(), paths);
    EXPECT_EQ(outcome.result, SheetResult::Failed);
    EXPECT_EQ(outcome.cause.path, folder / "nodir");
    EXPECT_EQ(outcome.cause.error, ENOENT);
    EXPECT_TRUE(folder.Entries().empty());
}

}  // namespace
