// vantrel-cli --split as a user runs it: sets of 2, 7 and 16 symbols at L and H, packed or not,
// restored from their files in shuffled order and from a printed sheet's page images; zxing-cpp
// reads every symbol's place in its set; a set with a symbol missing, foreign or contradicted is
// refused by name; a file one symbol holds comes out exactly as without --split; a set is
// written whole or not at all.
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

#include <gtest/gtest.h>

#include <optional>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>

#include "cli_runner.h"
#include "symbol_set_reader.h"

namespace {

namespace fs = std::filesystem;

// The most message bytes one version-40 symbol of a set holds, by level, and a set of 16.
constexpr int shareOfLevel[4] = {2951, 2329, 1661, 1271};

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    return lines;
}

std::string ParityOf(const std::vector<std::uint8_t>& bytes) {
    int parity = 0;
    for (const std::uint8_t b : bytes) {
        parity ^= b;
    }
    return std::to_string(parity);
}

class SplitEndToEnd : public testing::Test {
  protected:
    void SetUp() override {
        // DOS times in level 0 headers are local: pin the zone for both ends.
        setenv("TZ", "Asia/Tokyo", 1);
        tzset();
    }

    // Writes `bytes` as folder/name and splits it; returns the files the tool lists.
    std::vector<std::string> Split(const std::vector<std::uint8_t>& bytes, const std::string& name,
                                   std::vector<std::string> options) {
        WriteBytes(folder / name, bytes);
        // An even second: an archive's DOS time keeps two-second steps.
        const timespec times[2] = {{1767323046, 0}, {1767323046, 0}};
        utimensat(AT_FDCWD, (folder / name).c_str(), times, 0);
        options.push_back(folder / name);
        const CliRun run = RunCli(options, folder);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        std::vector<std::string> files = Lines(run.out);
        if (!files.empty()) {
            EXPECT_TRUE(files.front().starts_with("ＱＲコードを ")) << files.front();
            files.erase(files.begin());
        }
        return files;
    }

    // Restores `images` (in the order given) with vantrel-cli in folder/name.
    CliRun Restore(const std::vector<std::string>& images, std::vector<std::string> options = {}) {
        options.insert(options.begin(), "-d");
        options.insert(options.end(), images.begin(), images.end());
        return RunCli(options, folder);
    }

    TempFolder folder;
};

TEST_F(SplitEndToEnd, SetsRoundTripInAnyOrderAndTheReaderSeesEachPlace) {
    const struct {
        int total;
        int level;
        bool packed;
    } cases[] = {
        {2, 0, false}, {7, 0, false}, {16, 0, false}, {2, 3, false}, {7, 3, false}, {16, 3, false},
        {2, 0, true},  {7, 0, true},  {16, 0, true},  {2, 3, true},  {7, 3, true},  {16, 3, true},
    };
    std::mt19937 random(16);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.total << " symbols at level "
                                        << "LMQH"[c.level] << (c.packed ? " packed" : ""));
        // Random bytes do not pack: the archive is the data and a header of a few dozen bytes.
        const int share = shareOfLevel[c.level];
        const int length = c.total == 16 ? 16 * share - 100 : c.total * share - share / 2;
        const auto data = SeededBytes(static_cast<std::size_t>(length), c.total * 10 + c.level);
        std::vector<std::string> options{"--split", "-l", std::string(1, "LMQH"[c.level])};
        if (c.packed) {
            options.push_back("--lha");
        }
        const std::vector<std::string> files = Split(data, "data.bin", options);
        ASSERT_EQ(static_cast<int>(files.size()), c.total);

        // zxing-cpp's own view of every symbol: its place, the set's size, one parity for all,
        // and that parity is the XOR of what the whole set holds.
        std::vector<std::uint8_t> joined;
        std::string id;
        for (int position = 0; position < c.total; ++position) {
            char suffix[16];
            std::snprintf(suffix, sizeof suffix, "-%02d.bmp", position + 1);
            ASSERT_EQ(files[static_cast<std::size_t>(position)],
                      folder / ("data.bin_QRCODE" + std::string(suffix)));
            const auto read =
                ReadAllSymbols(LoadGreyImage(files[static_cast<std::size_t>(position)]), true);
            ASSERT_EQ(read.size(), 1u) << position;
            EXPECT_EQ(read[0].index, position);
            EXPECT_EQ(read[0].size, c.total);
            EXPECT_TRUE(id.empty() || read[0].id == id);
            id = read[0].id;
            joined.insert(joined.end(), read[0].bytes.begin(), read[0].bytes.end());
        }
        EXPECT_EQ(id, ParityOf(joined));
        if (!c.packed) {
            EXPECT_EQ(joined, data);
        }

        // Restored in another folder from the files in shuffled order.
        const std::string restored = folder / "restored";
        fs::create_directories(restored);
        std::vector<std::string> shuffled;
        for (const std::string& file : files) {
            shuffled.push_back(restored + "/" + fs::path(file).filename().string());
            fs::copy_file(file, shuffled.back());
            fs::remove(file);
        }
        std::shuffle(shuffled.begin(), shuffled.end(), random);
        const CliRun run = Restore(shuffled);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, "復元しました: " + restored + "/data.bin (" + std::to_string(length) +
                               " byte)\n");
        EXPECT_EQ(ReadBytes(restored + "/data.bin"), data);
        if (c.packed) {
            EXPECT_EQ(ModifiedTime(restored + "/data.bin"), ModifiedTime(folder / "data.bin"));
        }
        fs::remove_all(restored);
    }
}

// A set of 7 at M and what can be wrong with the symbols given back.
TEST_F(SplitEndToEnd, IncompleteForeignOrContradictedSetsAreRefusedByName) {
    const auto data = SeededBytes(7 * 2329 - 1000, 7);
    const std::vector<std::string> set = Split(data, "a.bin", {"--split", "-l", "M"});
    ASSERT_EQ(set.size(), 7u);
    // Another set of the same size; and one with the same parity whose third symbol differs.
    const std::vector<std::string> other =
        Split(SeededBytes(data.size(), 8), "b.bin", {"--split", "-l", "M"});
    auto twin = data;
    twin[2 * data.size() / 7 + 10] ^= 0x01;
    twin[2 * data.size() / 7 + 11] ^= 0x01;
    const std::vector<std::string> twins = Split(twin, "c.bin", {"--split", "-l", "M"});
    ASSERT_EQ(other.size(), 7u);
    ASSERT_EQ(twins.size(), 7u);
    const auto before = Tree(folder.path);

    const auto without = [&](std::size_t position) {
        std::vector<std::string> images = set;
        images.erase(images.begin() + static_cast<std::ptrdiff_t>(position));
        return images;
    };
    const struct {
        const char* what;
        std::vector<std::string> images;
        std::string problem;
    } cases[] = {
        {"one missing", without(2), "vantrel-cli: 3 of 7 missing\n"},
        {"one of another set",
         [&] {
             auto i = without(4);
             i.push_back(other[4]);
             return i;
         }(),
         "vantrel-cli: " + other[4] + ": 別の組のＱＲコードです (5 / 7、7 枚組、パリティ "},
        {"a contradicting duplicate",
         [&] {
             auto i = set;
             i.push_back(twins[2]);
             return i;
         }(),
         "vantrel-cli: " + twins[2] + ": 3 / 7 が " + set[2] + " のものと内容が違います\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CliRun run = Restore(c.images, {"-o", folder / "out.bin"});
        EXPECT_EQ(run.exitCode, 65) << run.err;
        EXPECT_NE(run.err.find(c.problem), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(Tree(folder.path), before);
    }

    // The same symbol twice (a page scanned twice) is no problem.
    std::vector<std::string> twice = set;
    twice.push_back(set[5]);
    std::reverse(twice.begin(), twice.end());
    const CliRun run = Restore(twice, {"-o", folder / "out.bin"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadBytes(folder / "out.bin"), data);
}

TEST_F(SplitEndToEnd, ASheetsPageImagesRestoreTheSet) {
    // 7 symbols of version 40 at H and a sheet's 2 recovery symbols: 3 pages.
    const auto data = SeededBytes(7 * 1271 - 300, 77);
    const std::vector<std::string> files =
        Split(data, "notes.bin", {"--split", "-l", "H", "--sheet", folder / "notes.pdf"});
    ASSERT_EQ(files.size(), 10u);
    EXPECT_EQ(files[7], folder / "notes.bin_QRCODE-R1.bmp");
    EXPECT_EQ(files.back(), folder / "notes.pdf");

    // The pages as a printer or a scanner at 300 dpi has them, given back last page first.
    ASSERT_EQ(Shell("pdftoppm -r 300 -png " + ShellQuoted(folder / "notes.pdf") + " " +
                    ShellQuoted(folder / "page")),
              0);
    const CliRun run =
        Restore({folder / "page-3.png", folder / "page-2.png", folder / "page-1.png"},
                {"-o", folder / "from-paper.bin"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadBytes(folder / "from-paper.bin"), data);

    // A Letter sheet as PNG without recovery symbols: one file per page, read as it is.
    const std::vector<std::string> png = Split(data, "notes.bin",
                                               {"--split", "-l", "H", "--recovery", "0", "--sheet",
                                                folder / "notes.png", "--paper", "letter"});
    ASSERT_EQ(png.size(), 9u);
    EXPECT_EQ(png[7], folder / "notes-1.png");
    EXPECT_EQ(png[8], folder / "notes-2.png");
    const GreyImage page = LoadGreyImage(folder / "notes-1.png");
    EXPECT_EQ(page.width, 2550);
    EXPECT_EQ(page.height, 3300);
    const CliRun fromPng = Restore({png[8], png[7]}, {"-o", folder / "from-png.bin"});
    ASSERT_EQ(fromPng.exitCode, 0) << fromPng.err;
    EXPECT_EQ(ReadBytes(folder / "from-png.bin"), data);
}

// Recovery symbols through images: zxing-cpp reads the data members as the structured-append
// set they are, joins them without taking the recovery symbols for members, and reads each
// recovery symbol as an ordinary byte symbol; the tool restores the file with any two of the
// seven symbols gone, and with three gone names what is missing.
TEST_F(SplitEndToEnd, RecoverySymbolsRestoreASetWithAnyTwoSymbolsLost) {
    const auto data = SeededBytes(14000, 23);  // 5 members of at most 2,930 bytes
    const std::vector<std::string> files =
        Split(data, "keys.bin", {"--split", "--recovery", "2", "-t", "PNG", "--verify"});
    ASSERT_EQ(files.size(), 7u);
    EXPECT_EQ(files[5], folder / "keys.bin_QRCODE-R1.png");
    EXPECT_EQ(files[6], folder / "keys.bin_QRCODE-R2.png");

    std::vector<std::uint8_t> joined;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const auto read = ReadAllSymbols(LoadGreyImage(files[i]), true);
        ASSERT_EQ(read.size(), 1u) << files[i];
        if (i < 5) {
            EXPECT_EQ(read[0].index, static_cast<int>(i));
            EXPECT_EQ(read[0].size, 5);
            joined.insert(joined.end(), read[0].bytes.begin(), read[0].bytes.end());
        } else {
            EXPECT_EQ(read[0].index, -1);  // not a member of the set
            ASSERT_GE(read[0].bytes.size(), 9u);
            EXPECT_EQ(std::string(read[0].bytes.begin(), read[0].bytes.begin() + 4), "VREC");
            EXPECT_EQ(read[0].bytes[5], 5);                        // the members
            EXPECT_EQ(read[0].bytes[7], static_cast<int>(i - 5));  // its row
            EXPECT_EQ(std::to_string(read[0].bytes[8]), ParityOf(data));
        }
    }
    EXPECT_EQ(joined, data);

    // Every pair of the seven lost, the rest given in reverse order.
    for (std::size_t a = 0; a < files.size(); ++a) {
        for (std::size_t b = a + 1; b < files.size(); ++b) {
            std::vector<std::string> kept;
            for (std::size_t i = files.size(); i-- > 0;) {
                if (i != a && i != b) {
                    kept.push_back(files[i]);
                }
            }
            const std::string out = folder / ("out-" + std::to_string(a) + std::to_string(b));
            const CliRun run = Restore(kept, {"-o", out});
            ASSERT_EQ(run.exitCode, 0) << a << " " << b << ": " << run.err;
            EXPECT_EQ(ReadBytes(out), data) << a << " " << b;
            if (a < 5) {
                EXPECT_NE(run.err.find("回復用ＱＲコードから補いました"), std::string::npos);
            } else {
                EXPECT_EQ(run.err, "");  // the members were all there
            }
        }
    }
    // Without -o the name comes from the images, also when the first member is lost.
    fs::remove(folder / "keys.bin");
    const CliRun named = Restore({files[6], files[4], files[3], files[2], files[1]});
    ASSERT_EQ(named.exitCode, 0) << named.err;
    EXPECT_EQ(ReadBytes(folder / "keys.bin"), data);

    const CliRun three = Restore({files[0], files[1], files[5], files[6]}, {"-o", folder / "x"});
    EXPECT_EQ(three.exitCode, 65);
    EXPECT_NE(three.err.find("3 of 5 missing"), std::string::npos) << three.err;
    EXPECT_NE(three.err.find("回復用ＱＲコードが 2 枚では、足りない 3 枚を補えません"),
              std::string::npos)
        << three.err;
    // What each image held names the recovery symbols by their labels.
    EXPECT_NE(three.err.find(files[6] + ": 見つかったＱＲコード: R2 / 2 (パリティ " +
                             ParityOf(data) + ")"),
              std::string::npos)
        << three.err;
    EXPECT_FALSE(fs::exists(folder / "x"));
}

// --max-version: more symbols, none above that version; a file 16 of them cannot hold is
// status 2 with what they hold and what lifting the limit would.
TEST_F(SplitEndToEnd, MaxVersionCapsTheSymbolsAndSaysWhenTheFileThenDoesNotFit) {
    const auto data = SeededBytes(3000, 31);  // 269 bytes a member of version 10 at L
    const std::vector<std::string> files =
        Split(data, "v10.bin", {"--split", "--max-version", "10", "-t", "PNG"});
    ASSERT_EQ(files.size(), 12u);
    for (const std::string& file : files) {
        EXPECT_EQ(LoadGreyImage(file).width, (4 * 10 + 17 + 8) * 2) << file;  // version 10
    }
    const CliRun run = Restore(files, {"-o", folder / "v10.out"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadBytes(folder / "v10.out"), data);

    WriteBytes(folder / "big.bin", SeededBytes(16 * 269 + 1, 32));
    const auto before = Tree(folder.path);
    const CliRun tooLarge = RunCli({"--split", "--max-version", "10", folder / "big.bin"}, folder);
    EXPECT_EQ(tooLarge.exitCode, 2);
    EXPECT_NE(tooLarge.err.find("レベル L の 10 型 16 枚に収まるのは 4304 バイトまでです"),
              std::string::npos)
        << tooLarge.err;
    EXPECT_NE(tooLarge.err.find("--max-version 40 なら 47216 バイトまで収まります"),
              std::string::npos)
        << tooLarge.err;
    EXPECT_EQ(Tree(folder.path), before);
}

// The environment of one run, put back afterwards.
class ScopedEnvironment {
  public:
    explicit ScopedEnvironment(const std::vector<std::pair<std::string, const char*>>& values) {
        for (const auto& [name, value] : values) {
            const char* old = std::getenv(name.c_str());
            saved.emplace_back(name,
                               old != nullptr ? std::optional<std::string>(old) : std::nullopt);
            value != nullptr ? setenv(name.c_str(), value, 1) : unsetenv(name.c_str());
        }
    }
    ~ScopedEnvironment() {
        for (const auto& [name, value] : saved) {
            value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
        }
    }

  private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

// What `sha256sum` says of a file: an oracle that shares nothing with the sheet module.
std::string Sha256Of(const std::string& path) {
    const std::string sums = path + ".sha256";
    EXPECT_EQ(Shell("sha256sum " + ShellQuoted(path) + " > " + ShellQuoted(sums)), 0);
    const auto line = ReadBytes(sums);
    return std::string(line.begin(), line.begin() + std::min<std::size_t>(64, line.size()));
}

std::string PdfText(const std::string& pdf) {
    EXPECT_EQ(Shell("pdftotext -enc UTF-8 " + ShellQuoted(pdf) + " " + ShellQuoted(pdf + ".txt")),
              0);
    const auto text = ReadBytes(pdf + ".txt");
    return std::string(text.begin(), text.end());
}

// A sheet found in a drawer tells what it holds and how to restore it: the file's name and
// size, the date it was made, the SHA-256 that sha256sum gives for the file (the original
// one, not the archive, when packed), the note, and the paragraph on restoring, in English
// under the C locale and in Japanese under a Japanese one.
TEST_F(SplitEndToEnd, ASheetSaysWhatItHoldsInTheLocalesLanguage) {
    const auto data = SeededBytes(5000, 23);  // two symbols at L
    WriteBytes(folder / "tax.bin", data);
    const std::string digest = Sha256Of(folder / "tax.bin");
    const std::string note = "box 3 <tax> & \"copies\" 控え";
    const struct {
        const char* lang;
        bool packed;
        std::vector<std::string> words;
    } cases[] = {
        {"C",
         false,
         {"tax.bin", "5,000 bytes", "Made 2027-01-01", "2 symbols (level L",
          "SHA-256 of the file: " + digest, "Note: " + note, "To restore", "zbarimg", "1 / 2",
          "2 / 2", "Page 1 of 1"}},
        {"ja_JP.UTF-8",
         false,
         {"5,000 バイト", "作成 2027-01-01", "2 枚 (レベル L", "SHA-256: " + digest,
          "メモ: " + note, "復元するには", "sha256sum", "1 / 1 ページ"}},
        {"en_US.UTF-8", true, {"LZH archive", "SHA-256 of the file: " + digest, "LZH extractor"}},
        {"ja_JP.UTF-8",
         true,
         {"LZH 書庫", "+ 回復用 2 枚", "R1 / 2", "R2 / 2", "LZH の展開ソフト",
          "どの 2 枚が欠けても", "doc/FORMAT.md に説明があります)。"}},
    };
    // Lines break anywhere in Japanese: words are compared without spaces and line ends.
    const auto bare = [](std::string text) {
        std::erase_if(text, [](char c) { return c == ' ' || c == '\n'; });
        return text;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang);
        const ScopedEnvironment environment({{"LANG", c.lang},
                                             {"LC_ALL", nullptr},
                                             {"LC_MESSAGES", nullptr},
                                             {"TZ", "UTC"},
                                             {"SOURCE_DATE_EPOCH", "1798761600"}});
        std::vector<std::string> args = {
            "--split", "--sheet", folder / "tax.pdf", "--note",
            note,      "-o",      folder / "tax.png", folder / "tax.bin"};
        if (c.packed) {
            args.push_back("--lha");
        }
        CliLimits inTheEnvironmentsLocale;
        inTheEnvironmentsLocale.locale.clear();
        const CliRun run = RunCli(args, folder, inTheEnvironmentsLocale);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::string shown = bare(PdfText(folder / "tax.pdf"));
        for (const std::string& word : c.words) {
            EXPECT_NE(shown.find(bare(word)), std::string::npos) << word << "\n" << shown;
        }
    }
}

// The printed backup a user keeps: 16 members and 4 recovery symbols on a PDF sheet, printed
// (rendered at 300 dpi), four symbols on four pages stained black; the pages restore the file.
TEST_F(SplitEndToEnd, APrintedSixteenPlusFourSetRestoresWithFourSymbolsStained) {
    const auto data = SeededBytes(46000, 1604);
    const std::vector<std::string> files =
        Split(data, "backup.bin", {"--split", "--recovery", "4", "--sheet", folder / "b.pdf"});
    ASSERT_EQ(files.size(), 21u);  // 16 + 4 symbols, the sheet
    ASSERT_EQ(Shell("pdftoppm -r 300 -png " + ShellQuoted(folder / "b.pdf") + " " +
                    ShellQuoted(folder / "page")),
              0);
    // Four to a page, two across: the middle of symbol 2, 7, 16 and R1 blacked out.
    const struct {
        int page;
        double x, y;  // the stain's centre, in parts of the page
    } stains[] = {{1, 0.74, 0.30}, {2, 0.26, 0.63}, {4, 0.74, 0.63}, {5, 0.26, 0.30}};
    for (const auto& stain : stains) {
        const std::string page = folder / ("page-" + std::to_string(stain.page) + ".png");
        const GreyImage image = LoadGreyImage(page);
        ASSERT_GT(image.width, 2000);
        const int half = image.width / 8;
        const int x = static_cast<int>(stain.x * image.width);
        const int y = static_cast<int>(stain.y * image.height);
        ASSERT_EQ(Shell("/usr/bin/convert " + ShellQuoted(page) + " -fill black -draw 'rectangle " +
                        std::to_string(x - half) + "," + std::to_string(y - half) + " " +
                        std::to_string(x + half) + "," + std::to_string(y + half) + "' " +
                        ShellQuoted(page)),
                  0);
    }
    std::vector<std::string> pages;
    for (int page = 1; page <= 5; ++page) {
        pages.push_back(folder / ("page-" + std::to_string(page) + ".png"));
    }
    const CliRun run = Restore(pages, {"-o", folder / "restored.bin"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadBytes(folder / "restored.bin"), data);
    EXPECT_NE(run.err.find("2 of 16, 7 of 16, 16 of 16: 回復用ＱＲコードから補いました"),
              std::string::npos)
        << run.err;
}

// zbar joins the members of a set it sees in one picture; a recovery symbol beside them comes
// out as a symbol of its own and leaves the joined file whole.
TEST_F(SplitEndToEnd, ZbarJoinsTheMembersAndGivesTheRecoverySymbolApart) {
    const auto data = SeededBytes(3000, 43);  // two members of version 28
    const std::vector<std::string> files =
        Split(data, "z.bin", {"--split", "--recovery", "1", "-t", "PNG", "-s", "3"});
    ASSERT_EQ(files.size(), 3u);
    const std::string picture = folder / "all.png";
    ASSERT_EQ(Shell("/usr/bin/convert " + ShellQuoted(files[0]) + " " + ShellQuoted(files[2]) +
                    " " + ShellQuoted(files[1]) + " +append " + ShellQuoted(picture)),
              0);
    ASSERT_EQ(Shell("zbarimg --raw -q -Sbinary " + ShellQuoted(picture) + " > " +
                    ShellQuoted(folder / "zbar.out") + " 2>/dev/null"),
              0);
    const std::vector<std::uint8_t> out = ReadBytes(folder / "zbar.out");
    const auto recovery = ReadAllSymbols(LoadGreyImage(files[2]), true);
    ASSERT_EQ(recovery.size(), 1u);
    EXPECT_EQ(out.size(), data.size() + recovery[0].bytes.size());
    EXPECT_NE(std::search(out.begin(), out.end(), data.begin(), data.end()), out.end());
    EXPECT_NE(
        std::search(out.begin(), out.end(), recovery[0].bytes.begin(), recovery[0].bytes.end()),
        out.end());
}

// doc/FORMAT.md is enough to write a restorer: its own Python restorer, fed the bytes
// zxing-cpp reads from a set with two members lost, gives the file back.
TEST_F(SplitEndToEnd, TheFormatDocumentsRestorerRestoresASetWithMembersLost) {
    const auto data = SeededBytes(9000, 41);
    const std::vector<std::string> files =
        Split(data, "doc.bin", {"--split", "--recovery", "3", "-t", "PNG"});
    ASSERT_EQ(files.size(), 7u);  // 4 members, 3 recovery symbols
    std::string held = "{";
    std::string recovery = "[";
    for (const std::size_t i : {1u, 3u, 4u, 6u}) {  // the first and third members and R2 lost
        const auto read = ReadAllSymbols(LoadGreyImage(files[i]), true);
        ASSERT_EQ(read.size(), 1u) << files[i];
        const std::string path = folder / ("read-" + std::to_string(i));
        WriteBytes(path, read[0].bytes);
        const std::string bytes = "open(" + ShellQuoted(path) + ", 'rb').read()";
        if (read[0].index >= 0) {
            held += std::to_string(read[0].index) + ": " + bytes + ", ";
        } else {
            recovery += bytes + ", ";
        }
    }
    WriteBytes(folder / "run.py",
               BytesOf("import re, sys\n"
                       "doc = open(sys.argv[1]).read()\n"
                       "exec(re.search(r'```python\\n(.*?)```', doc, re.S).group(1))\n"
                       "sys.stdout.buffer.write(restore(4, " +
                       held + "}, " + recovery + "]))\n"));
    ASSERT_EQ(Shell("/usr/bin/python3 " + ShellQuoted(folder / "run.py") + " " +
                    ShellQuoted(std::string(VANTREL_SOURCE_DIR) + "/doc/FORMAT.md") + " > " +
                    ShellQuoted(folder / "restored.bin")),
              0);
    EXPECT_EQ(ReadBytes(folder / "restored.bin"), data);
}

TEST_F(SplitEndToEnd, AFileOneSymbolHoldsComesOutAsWithoutSplit) {
    const auto data = SeededBytes(2953, 1);  // the most one symbol holds at L
    WriteBytes(folder / "one.bin", data);
    for (const char* type : {"BMP", "PNG", "SVG"}) {
        SCOPED_TRACE(type);
        const std::string plain = folder / (std::string("plain.") + type);
        const std::string split = folder / (std::string("split.") + type);
        const CliRun without =
            RunCli({"-t", type, "-s", "3", "-o", plain, folder / "one.bin"}, folder);
        const CliRun with =
            RunCli({"-t", type, "-s", "3", "--split", "-o", split, folder / "one.bin"}, folder);
        ASSERT_EQ(without.exitCode, 0) << without.err;
        ASSERT_EQ(with.exitCode, 0) << with.err;
        EXPECT_EQ(with.out, without.out);
        EXPECT_EQ(ReadBytes(split), ReadBytes(plain));
        EXPECT_FALSE(fs::exists(folder / (std::string("split-01.") + type)));
    }
}

// --verify reads every file of the set back and restores it as --restore would.
TEST_F(SplitEndToEnd, VerifyRestoresTheWrittenSet) {
    std::string text;
    for (int i = 0; text.size() < 30000; ++i) {
        text += "line " + std::to_string(i * 7919 % 10007) + " of the notes\n";
    }
    WriteBytes(folder / "notes.txt", BytesOf(text));
    WriteBytes(folder / "data.bin", SeededBytes(7 * 2329 - 5, 12));
    for (const auto& args : {std::vector<std::string>{"-l", "M", "-t", "PNG", "data.bin"},
                             std::vector<std::string>{"-l", "H", "--lha", "notes.txt"}}) {
        std::vector<std::string> options{"--split", "--verify"};
        options.insert(options.end(), args.begin(), args.end());
        const CliRun run = RunCli(options, folder, {.currentFolder = folder.path});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_GT(Lines(run.out).size(), 2u) << run.out;  // a set, not one symbol
    }
}

// A packed set from standard input holds the stream under --name, as a single
// packed symbol does; nothing of the copy is left in TMPDIR.
TEST_F(SplitEndToEnd, PackedStandardInputBecomesASetUnderItsName) {
    std::string text;
    for (int i = 0; text.size() < 40000; ++i) {
        text += "entry " + std::to_string(i * 7919 % 10007) + " of the archive\n";
    }
    const std::string tmp = folder / "tmp";
    fs::create_directories(tmp);
    setenv("TMPDIR", tmp.c_str(), 1);
    const CliRun run = RunCliPiped(
        {"-", "--lha", "--name", "notes.tar", "--split", "-l", "H", "-o", folder / "set.bmp"},
        folder, BytesOf(text));
    unsetenv("TMPDIR");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> files = Lines(run.out);
    ASSERT_GT(files.size(), 2u) << run.out;  // a set, not one symbol
    EXPECT_TRUE(fs::is_empty(tmp));

    const CliRun restored = Restore(std::vector<std::string>(files.rbegin(), files.rend() - 1), {});
    ASSERT_EQ(restored.exitCode, 0) << restored.err;
    EXPECT_EQ(ReadBytes(folder / "notes.tar"), BytesOf(text));
}

TEST_F(SplitEndToEnd, MoreThanSixteenSymbolsGiveStatusTwoWithWhatWouldFit) {
    WriteBytes(folder / "big.bin", SeededBytes(47217, 3));
    // Text that packs: 60,000 bytes of a few words.
    std::string text;
    for (int i = 0; text.size() < 60000; ++i) {
        text += i % 7 == 0 ? "structured append\n" : "symbols of one set ";
    }
    text.resize(60000);
    WriteBytes(folder / "big.txt", BytesOf(text));
    const auto before = Tree(folder.path);

    const CliRun binary = RunCli({"--split", folder / "big.bin"}, folder);
    EXPECT_EQ(binary.exitCode, 2);
    EXPECT_EQ(Lines(binary.err).front(), "ＱＲコードの容量をオーバーしています");
    EXPECT_NE(binary.err.find("47217 バイト"), std::string::npos) << binary.err;
    EXPECT_NE(binary.err.find("47216 バイトまで"), std::string::npos) << binary.err;
    // The packing stopped where the archive outgrew the set: no size of 0 bytes is claimed.
    EXPECT_NE(binary.err.find("16 枚の組に収まる大きさを超えます"), std::string::npos)
        << binary.err;
    EXPECT_EQ(binary.err.find(" 0 バイト"), std::string::npos) << binary.err;

    const CliRun atH = RunCli({"--split", "-l", "H", folder / "big.txt"}, folder);
    EXPECT_EQ(atH.exitCode, 2);
    EXPECT_NE(atH.err.find("20336 バイトまでです (レベル L なら 47216 バイトまで)"),
              std::string::npos)
        << atH.err;
    EXPECT_NE(atH.err.find("--lha で LZH 書庫に圧縮すると"), std::string::npos) << atH.err;
    EXPECT_NE(atH.err.find("収まります"), std::string::npos) << atH.err;
    EXPECT_EQ(Tree(folder.path), before);  // the trial archive is gone again

    EXPECT_EQ(RunCli({"--split", "-l", "H", "--lha", folder / "big.txt"}, folder).exitCode, 0);

    // A stream tells no size: the cause names what went on past the limit.
    const CliRun piped =
        RunCliPiped({"--split", "-", "-o", folder / "p.bmp"}, folder, SeededBytes(60000, 4));
    EXPECT_EQ(piped.exitCode, 2);
    EXPECT_NE(piped.err.find("vantrel-cli: 標準入力が 47216 バイトを超えました"), std::string::npos)
        << piped.err;
    const CliRun device = RunCli({"--split", "/dev/zero", "-o", folder / "z.bmp"}, folder);
    EXPECT_EQ(device.exitCode, 2);
    EXPECT_NE(device.err.find("vantrel-cli: /dev/zero が 47216 バイトを超えました"),
              std::string::npos)
        << device.err;
}

// Writing over an older set: one member that cannot be written leaves every old file as it was
// and no new one, for root and for an ordinary user alike.
TEST_F(SplitEndToEnd, ASetIsWrittenWholeOrNotAtAll) {
    const auto data = SeededBytes(7 * 2951 - 10, 5);
    WriteBytes(folder / "s.bin", data);
    for (int position = 1; position <= 7; ++position) {
        char name[32];
        std::snprintf(name, sizeof name, "s.bin_QRCODE-%02d.bmp", position);
        WriteBytes(folder / name, BytesOf("old"));
    }
    fs::remove(folder / "s.bin_QRCODE-05.bmp");
    fs::create_directory(folder / "s.bin_QRCODE-05.bmp");  // a folder where a member goes
    const auto before = Tree(folder.path);
    const CliRun run = RunCli({"--split", "--sheet", folder / "s.pdf", folder / "s.bin"}, folder);
    EXPECT_EQ(run.exitCode, 3) << run.err;
    EXPECT_EQ(Lines(run.err).front(), "ファイル保存に失敗しました");
    EXPECT_NE(run.err.find("vantrel-cli: " + (folder / "s.bin_QRCODE-05.bmp") + ": "),
              std::string::npos)
        << run.err;
    EXPECT_TRUE(run.err.ends_with(" (どのファイルも書き換えていません)\n")) << run.err;
    EXPECT_EQ(Tree(folder.path), before);
    EXPECT_EQ(ReadBytes(folder / "s.bin_QRCODE-01.bmp"), BytesOf("old"));

    // A folder an ordinary user may read but not write.
    fs::create_directories(folder / "locked");
    WriteBytes(folder / "locked/s.bin", data);
    ASSERT_EQ(Shell("chmod 755 " + ShellQuoted(folder.path) + " " + ShellQuoted(folder / "locked")),
              0);
    const auto lockedBefore = Tree(folder / "locked");
    EXPECT_EQ(Shell("cd " + ShellQuoted(folder / "locked") +
                    " && setpriv --reuid=nobody --regid=nogroup --clear-groups " VANTREL_CLI_PATH
                    " --split --sheet s.pdf s.bin 2>/dev/null >/dev/null"),
              3);
    EXPECT_EQ(Tree(folder / "locked"), lockedBefore);
}

// Another user's file in a shared sticky folder cannot be renamed over, whatever its mode:
// checked before the first rename, so the set is refused with nothing changed and the message
// names the file. Likewise another user's sheet there.
TEST_F(SplitEndToEnd, AnotherUsersFileInAStickyFolderStopsTheSetBeforeAnyRename) {
    const struct {
        const char* name;
        std::vector<std::string> othersFiles;  // root's, 0666
        std::vector<std::string> args;
        const char* named;  // the file the message names
    } cases[] = {
        {"members 05 to 07 of seven",
         {"s.bin_QRCODE-05.bmp", "s.bin_QRCODE-06.bmp", "s.bin_QRCODE-07.bmp"},
         {"-l", "L"},
         "s.bin_QRCODE-05.bmp"},
        {"the sheet", {"s.pdf"}, {"-l", "L", "--sheet", "s.pdf"}, "s.pdf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string shared = folder / "shared";
        fs::remove_all(shared);
        fs::create_directory(shared);
        WriteBytes(shared + "/s.bin", SeededBytes(7 * 2951 - 10, 6));
        ASSERT_EQ(Shell("chmod 755 " + ShellQuoted(folder.path) + " && chmod 1777 " +
                        ShellQuoted(shared) + " && chmod 644 " + ShellQuoted(shared + "/s.bin")),
                  0);
        // The user's own older set, then the other user's files among its names.
        for (int position = 1; position <= 7; ++position) {
            char name[32];
            std::snprintf(name, sizeof name, "s.bin_QRCODE-%02d.bmp", position);
            WriteBytes(shared + "/" + name, BytesOf("older"));
            ASSERT_EQ(chown((shared + "/" + name).c_str(), 65534, 65534), 0);
        }
        for (const std::string& name : c.othersFiles) {
            WriteBytes(shared + "/" + name, BytesOf("root's"));
            ASSERT_EQ(chown((shared + "/" + name).c_str(), 0, 0), 0);
            ASSERT_EQ(chmod((shared + "/" + name).c_str(), 0666), 0);
        }
        const auto before = Tree(shared);
        std::vector<std::string> args{"--reuid=nobody", "--regid=nogroup", "--clear-groups",
                                      VANTREL_CLI_PATH, "--split"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back("s.bin");
        const CliRun run = RunCli(args, folder, {.currentFolder = shared}, "/usr/bin/setpriv");
        EXPECT_EQ(run.exitCode, 3);
        EXPECT_EQ(run.err, std::string("ファイル保存に失敗しました\nvantrel-cli: ") + c.named +
                               ": " + SystemReason(EPERM) +
                               " (どのファイルも書き換えていません)\n");
        EXPECT_EQ(Tree(shared), before) << "no hidden file left";
        for (const auto& [name, size] : before) {
            if (name != "s.bin") {
                const bool others = std::find(c.othersFiles.begin(), c.othersFiles.end(), name) !=
                                    c.othersFiles.end();
                EXPECT_EQ(ReadBytes(shared + "/" + name), BytesOf(others ? "root's" : "older"))
                    << name;
            }
        }
    }
}

// An output that is the input, by any name, link or redirection, is refused before any file
// changes, for a set, its sheet and a single symbol alike: the input is the user's only copy.
TEST_F(SplitEndToEnd, AnOutputThatIsTheInputIsRefusedWithNothingChanged) {
    const struct {
        const char* name;
        const char* command;  // run in the folder, with small.png, in.png and x-01.png … there
        const char* named;    // the file the message names
    } cases[] = {
        {"a small input as its own single symbol", "--split small.png -o small.png", "small.png"},
        {"a set's member as the input", "--split x-01.png -o x.png", "x-01.png"},
        {"the sheet named like the input", "--split big.png --sheet big.png", "big.png"},
        {"a link to the input", "--split small.png -o alias.png", "small.png"},
        {"standard input from the output", "- -o n.txt < n.txt", "n.txt"},
        {"standard input from the output, packed", "- --lha -o n.txt < n.txt", "n.txt"},
        {"standard input from the output, a set", "--split - -o n.txt < n.txt", "n.txt"},
        {"standard input from the output, a packed set", "--split --lha - -o n.txt < n.txt",
         "n.txt"},
        {"standard input from a set's member", "--split - -o x.png < x-02.png", "x-02.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder / "f");
        fs::create_directory(folder / "f");
        const std::string f = folder / "f";
        WriteBytes(f + "/small.png", BytesOf("a small file"));
        WriteBytes(f + "/big.png", SeededBytes(5000, 2));
        WriteBytes(f + "/n.txt", BytesOf("notes"));
        ASSERT_EQ(symlink("small.png", (f + "/alias.png").c_str()), 0);
        ASSERT_EQ(Shell("cd " + ShellQuoted(f) +
                        " && " VANTREL_CLI_PATH " --split big.png -o x.png >/dev/null"),
                  0);
        WriteBytes(f + "/x-02.png", SeededBytes(5000, 3));  // the user's own, as the input
        const auto before = Tree(f);
        std::map<std::string, std::vector<std::uint8_t>> bytes;
        for (const auto& [name, size] : before) {
            bytes[name] = ReadBytes(f + "/" + name);
        }
        const int status = Shell("cd " + ShellQuoted(f) + " && " VANTREL_CLI_PATH " " + c.command +
                                 " >/dev/null 2>" + ShellQuoted(folder / "err"));
        const std::vector<std::uint8_t> err = ReadBytes(folder / "err");
        const std::string said(err.begin(), err.end());
        EXPECT_EQ(status, 3) << said;
        EXPECT_NE(said.find(std::string("\nvantrel-cli: ") + c.named +
                            ": 出力先が入力ファイルそのものです"),
                  std::string::npos)
            << said;
        EXPECT_EQ(Tree(f), before) << "no file made or left";
        for (const auto& [name, size] : before) {
            EXPECT_EQ(ReadBytes(f + "/" + name), bytes[name]) << name;
        }
    }
}

// A set reads, packs and refuses its input exactly as one symbol does: each input below gives the
// same status and the same lines with --split as without it, and an empty input is refused in
// every mode, worded for what it is (a file, a stream, the words of --text).
TEST_F(SplitEndToEnd, EveryInputIsReadAsOneSymbolReadsIt) {
    WriteBytes(folder / "e", {});
    WriteBytes(folder / "in.txt", BytesOf("a few words"));
    fs::create_directories(folder / "ro");
    ASSERT_EQ(Shell("chmod 755 " + ShellQuoted(folder.path) + " && chmod 555 " +
                    ShellQuoted(folder / "ro") + " && chmod 644 " + ShellQuoted(folder / "in.txt")),
              0);
    const std::string unreadable = "指定されたファイルが見つからないか、壊れています\n";
    const std::string saveFailed = "ファイル保存に失敗しました\n";
    const struct {
        const char* what;
        std::vector<std::string> args;
        bool emptyStandardInput;
        bool asNobodyWithReadOnlyTmp;  // an ordinary user whose $TMPDIR may not be written
        int exitCode;
        std::string err;  // exactly, with or without --split
    } cases[] = {
        {"an empty file",
         {"e"},
         false,
         false,
         1,
         unreadable + "vantrel-cli: e: ファイルが空です\n"},
        {"an empty file, packed",
         {"--lha", "e"},
         false,
         false,
         1,
         unreadable + "vantrel-cli: e: ファイルが空です\n"},
        {"empty standard input",
         {"-", "-o", "x.bmp"},
         true,
         false,
         1,
         unreadable + "vantrel-cli: 標準入力: 入力が空です\n"},
        {"empty standard input, packed",
         {"--lha", "-", "-o", "x.bmp"},
         true,
         false,
         1,
         unreadable + "vantrel-cli: 標準入力: 入力が空です\n"},
        {"an empty character device",
         {"/dev/null", "-o", "x.bmp"},
         false,
         false,
         1,
         unreadable + "vantrel-cli: /dev/null: 入力が空です\n"},
        {"empty --text",
         {"--text", "", "-o", "x.bmp"},
         false,
         false,
         1,
         unreadable + "vantrel-cli: --text: 入力が空です\n"},
        {"a folder, packed",
         {"--lha", "ro"},
         false,
         false,
         1,
         unreadable + "vantrel-cli: ro: " + SystemReason(EISDIR) + "\n"},
        {"words where a file was meant",
         {"two words"},
         false,
         false,
         1,
         unreadable + "vantrel-cli: two words: " + SystemReason(ENOENT) +
             "\nvantrel-cli: この文字列そのものを収めるには --text で指定します: --text "
             "'two words'\n"},
        {"a pseudo-file that reports no size, packed",
         {"--lha", "/proc/self/status", "-o", "x.bmp"},
         false,
         false,
         1,
         unreadable + "vantrel-cli: /proc/self/status: ファイルが空です\n"},
        {"packing with a read-only $TMPDIR",
         {"--lha", "in.txt", "-o", "x.bmp"},
         false,
         true,
         3,
         saveFailed + "vantrel-cli: " + (folder / "ro") + ": " + SystemReason(EACCES) + "\n"},
        {"packing standard input with a read-only $TMPDIR",
         {"--lha", "-", "-o", "x.bmp"},
         false,
         true,
         3,
         saveFailed + "vantrel-cli: " + (folder / "ro") + ": " + SystemReason(EACCES) + "\n"},
    };
    for (const auto& c : cases) {
        for (const bool split : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (split ? ", --split" : ""));
            std::vector<std::string> args = c.args;
            if (split) {
                args.insert(args.begin(), "--split");
            }
            CliRun run;
            if (c.asNobodyWithReadOnlyTmp) {
                args.insert(args.begin(), {"--reuid=nobody", "--regid=nogroup", "--clear-groups",
                                           "env", "TMPDIR=" + (folder / "ro"), VANTREL_CLI_PATH});
                run = RunCli(args, folder, {.currentFolder = folder.path}, "/usr/bin/setpriv");
            } else if (c.emptyStandardInput) {
                run = RunCliPiped(args, folder, {}, {.currentFolder = folder.path});
            } else {
                run = RunCli(args, folder, {.currentFolder = folder.path});
            }
            EXPECT_EQ(run.exitCode, c.exitCode);
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(run.err, c.err);
            EXPECT_FALSE(fs::exists(folder / "x.bmp"));
            EXPECT_FALSE(fs::exists(folder / "e_QRCODE.bmp"));
        }
    }

    // A pseudo-file is read for what it holds, whatever size it reports: the same symbol.
    const CliRun plain =
        RunCli({"/proc/version", "-o", "plain.bmp"}, folder, {.currentFolder = folder.path});
    const CliRun set = RunCli({"--split", "/proc/version", "-o", "set.bmp"}, folder,
                              {.currentFolder = folder.path});
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    ASSERT_EQ(set.exitCode, 0) << set.err;
    EXPECT_EQ(set.out, plain.out);
    EXPECT_EQ(ReadBytes(folder / "set.bmp"), ReadBytes(folder / "plain.bmp"));

    // A symbol that cannot be written names the call that failed, the folder that is not there,
    // with --split as without it.
    const CliRun single =
        RunCli({"in.txt", "-o", "missing/x.bmp"}, folder, {.currentFolder = folder.path});
    const CliRun inSet = RunCli({"--split", "in.txt", "-o", "missing/x.bmp"}, folder,
                                {.currentFolder = folder.path});
    const std::string noFolder = "vantrel-cli: missing: " + SystemReason(ENOENT);
    EXPECT_EQ(single.exitCode, 3);
    EXPECT_EQ(single.err, saveFailed + noFolder + "\n");
    EXPECT_EQ(inSet.exitCode, 3);
    EXPECT_EQ(inSet.err, saveFailed + noFolder + " (どのファイルも書き換えていません)\n");

    // Without the archiver module the hint does not send the user to --lha, with --split as
    // without it.
    fs::create_directories(folder / "alone");
    fs::copy_file(VANTREL_CLI_PATH, folder / "alone/vantrel-cli");
    LinkCatalogsBeside(folder / "alone");
    WriteBytes(folder / "big.bin", SeededBytes(50000, 8));
    for (const bool split : {false, true}) {
        SCOPED_TRACE(split ? "no archiver, --split" : "no archiver");
        const std::vector<std::string> args = split ? std::vector<std::string>{"--split", "big.bin"}
                                                    : std::vector<std::string>{"big.bin"};
        const CliRun run =
            RunCli(args, folder, {.currentFolder = folder.path}, folder / "alone/vantrel-cli");
        EXPECT_EQ(run.exitCode, 2) << run.err;
        EXPECT_EQ(Lines(run.err).size(), 2u) << run.err;
        EXPECT_EQ(run.err.find("--lha"), std::string::npos) << run.err;
    }

    // A FIFO packed into a set is written under its own name, where one symbol of it goes, not
    // under the name of its temporary copy. The tool reads a FIFO that has no writer when it
    // opens it as empty, so the shell holds it open for writing until the tool has it open too.
    ASSERT_EQ(mkfifo((folder / "fifo").c_str(), 0600), 0);
    ASSERT_EQ(Shell("cd " + ShellQuoted(folder.path) + " && exec 3<>fifo && { " + VANTREL_CLI_PATH +
                    " --split --lha fifo >/dev/null 2>&1 3>&- & } && printf 'piped words' >&3 && "
                    "while kill -0 $! 2>/dev/null && ! ls -l /proc/$!/fd | grep -q '/fifo$'; do "
                    "sleep 0.01; done; exec 3>&- && wait $!"),
              0);
    EXPECT_TRUE(fs::exists(folder / "fifo_QRCODE.bmp"));

    // Packed standard input is named as given in the set's JSON, not after its copy.
    const CliRun json = RunCliPiped({"--split", "--lha", "--json", "-", "-o", "s.bmp"}, folder,
                                    SeededBytes(5000, 4), {.currentFolder = folder.path});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    EXPECT_NE(json.out.find("\"input\":\"-\","), std::string::npos) << json.out;
}

TEST_F(SplitEndToEnd, OptionsThatCannotGoTogether) {
    WriteBytes(folder / "in.bin", SeededBytes(5000, 9));
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--sheet", "s.pdf", "in.bin"}, "--sheet, --paper, --note は --split と一緒に使います"},
        {{"--note", "box 3", "in.bin"}, "--sheet, --paper, --note は --split と一緒に使います"},
        {{"--split", "--note", "box 3", "in.bin"}, "--note は --sheet の見出しに添える"},
        {{"--split", "--sheet", "s.pdf", "--note", std::string(201, 'x'), "in.bin"},
         "--note は 200 バイトまでです (201 バイト)"},
        {{"--split", "--paper", "letter", "in.bin", "--paper", "a3"}, "用紙は a4 か letter です"},
        {{"--split", "--sheet", "s.jpg", "in.bin"}, "印刷用シートのファイル名は"},
        {{"--split", "-o", "-", "in.bin"}, "--split は画像ファイル"},
        {{"--split", "-t", "UTF8", "in.bin"}, "--split は画像ファイル"},
        {{"-d", "--split", "x.png"}, "--split, --sheet, --paper, --note は復元"},
        {{"-d", "--note", "box 3", "x.png"}, "--split, --sheet, --paper, --note は復元"},
        {{"--split", "--verify", "-t", "SVG", "in.bin"}, "--verify は BMP か PNG"},
    };
    const auto before = Tree(folder.path);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const CliRun run = RunCli(c.args, folder, {.currentFolder = folder.path});
        EXPECT_EQ(run.exitCode, 64);
        EXPECT_TRUE(run.err.starts_with(std::string("vantrel-cli: ") + c.message)) << run.err;
        EXPECT_EQ(Tree(folder.path), before);
    }
}

}  // namespace
