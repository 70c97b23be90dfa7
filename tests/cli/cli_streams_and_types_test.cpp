// vantrel-cli in pipes and in every output type: standard input and output,
// PNG, SVG and the terminal's half blocks, each read back by a reader that
// shares no code with it (zxing-cpp, zbar, ImageMagick, librsvg), and the BMP
// bytes of the dialog's file kept exactly.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <map>

#include "cli_runner.h"
#include "symbol_bitmap.h"

namespace {

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Light modules of an image of side D, row by row, as a grid of '#' (dark) and '.'.
using ModuleGrid = std::vector<std::string>;

// The modules of a BMP written at one pixel per module.
ModuleGrid GridOfBitmap(const std::string& path) {
    const StoredPixels pixels(ReadBytes(path));
    ModuleGrid grid(pixels.side, std::string(pixels.side, '.'));
    for (int y = 0; y < pixels.side; ++y) {
        for (int x = 0; x < pixels.side; ++x) {
            grid[y][x] = pixels.Black(x, y) ? '#' : '.';
        }
    }
    return grid;
}

// The modules drawn by the half-block text: each character two modules of a
// column, the drawn (foreground) halves light. ANSI colour sequences are dropped.
ModuleGrid GridOfHalfBlocks(const std::string& text, int side) {
    const std::map<std::string, std::pair<bool, bool>> blocks = {
        {" ", {false, false}},
        {"\u2580", {true, false}},
        {"\u2584", {false, true}},
        {"\u2588", {true, true}},
    };
    ModuleGrid grid;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        if (end == std::string::npos) {
            break;
        }
        std::string top, bottom;
        for (std::size_t i = at; i < end;) {
            if (text[i] == '\x1b') {
                i = text.find('m', i) + 1;
                continue;
            }
            const std::size_t length = text[i] == ' ' ? 1 : 3;
            const auto block = blocks.find(text.substr(i, length));
            if (block == blocks.end()) {
                return {};
            }
            top += block->second.first ? '.' : '#';
            bottom += block->second.second ? '.' : '#';
            i += length;
        }
        grid.push_back(top);
        grid.push_back(bottom);
        at = end + 1;
    }
    if (static_cast<int>(grid.size()) == side + 1) {
        // An odd side: the last line's lower halves are the terminal's ground.
        EXPECT_EQ(grid.back(), std::string(side, '#'));
        grid.pop_back();
    }
    return grid;
}

class CliStreamsAndTypes : public testing::Test {
  protected:
    std::string Save(const std::string& name, const std::string& bytes) {
        WriteBytes(folder / name, BytesOf(bytes));
        return folder / name;
    }

    // Both independent readers, on an image ImageMagick can read.
    void ExpectDecodesTo(const std::string& imagePath, const std::vector<std::uint8_t>& bytes) {
        bool found = false;
        EXPECT_EQ(DecodeWithZxing(imagePath, folder, found), bytes) << imagePath;
        EXPECT_TRUE(found) << imagePath;
        std::vector<std::uint8_t> zbar;
        EXPECT_EQ(DecodeWithZbar(imagePath, folder, zbar), 0) << imagePath;
        EXPECT_EQ(zbar, bytes) << imagePath;
    }

    // librsvg's rendering of an SVG at `width` pixels, as a PNG.
    std::string Rendered(const std::string& svgPath, int width) {
        std::string png = svgPath + ".png";
        const std::string command = "rsvg-convert -w " + std::to_string(width) + " '" + svgPath +
                                    "' -o '" + png + "' 2>/dev/null";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return png;
    }

    // The pixels of `image` (any type ImageMagick reads) that differ from the BMP's.
    int PixelsUnlikeTheBmp(const std::string& image, const StoredPixels& bmp) {
        const MagickImage read = ReadWithImageMagick(image, folder / "compared.pgm");
        EXPECT_EQ(read.width, bmp.side) << image;
        EXPECT_EQ(read.height, bmp.side) << image;
        if (read.width != bmp.side || read.height != bmp.side) {
            return -1;
        }
        int wrong = 0;
        for (int y = 0; y < bmp.side; ++y) {
            for (int x = 0; x < bmp.side; ++x) {
                wrong += read.grey[y * bmp.side + x] != (bmp.Black(x, y) ? 0 : 255);
            }
        }
        return wrong;
    }

    TempFolder folder;
};

// The tool's BMP is the dialog's file: the bytes WriteSymbolBitmap writes for
// the same input and settings, written to a file, to the standard output, and
// with the defaults spelled out.
TEST_F(CliStreamsAndTypes, BmpBytesAreThoseOfTheDialogsFile) {
    const struct {
        std::vector<std::uint8_t> input;
        std::vector<std::string> options;
        int level, version, maskPattern, moduleSize;
    } cases[] = {
        {BytesOf("hello"), {"-s", "1"}, 0, 1, -1, 1},
        {SeededBytes(100, 12), {"-l", "M", "-v", "5", "--mask", "3", "-s", "2"}, 1, 5, 3, 2},
        {std::vector<std::uint8_t>(300, 0xA5), {"-l", "Q", "-s", "3"}, 2, 1, -1, 3},
        {SeededBytes(2953, 12), {"-l", "L", "-s", "1"}, 0, 1, -1, 1},  // the most a symbol holds
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.options));
        std::vector<std::uint8_t> data = c.input;
        GenerateSettings settings;
        settings.level = c.level;
        settings.version = c.version;
        settings.maskPattern = c.maskPattern;
        settings.moduleSize = c.moduleSize;
        settings.inputData = data.data();
        settings.inputLength = static_cast<std::uint32_t>(data.size());
        settings.outputPath = folder / "dialog.bmp";
        ASSERT_EQ(WriteSymbolBitmap(settings), GenerateStatus::Ok);
        const std::vector<std::uint8_t> expected = ReadBytes(settings.outputPath);
        WriteBytes(folder / "input.bin", c.input);

        std::vector<std::string> args = c.options;
        args.insert(args.end(), {"-o", folder / "out.bmp", folder / "input.bin"});
        ASSERT_EQ(RunCli(args, folder).exitCode, 0);
        EXPECT_EQ(ReadBytes(folder / "out.bmp"), expected);

        args = c.options;
        args.insert(args.end(), {"-t", "BMP", "--margin=4", "-"});
        const CliRun piped = RunCliPiped(args, folder, c.input);
        ASSERT_EQ(piped.exitCode, 0) << piped.err;
        EXPECT_TRUE(piped.out == std::string(expected.begin(), expected.end()));
        EXPECT_TRUE(Contains(piped.err, "型で生成しました")) << piped.err;
    }
}

TEST_F(CliStreamsAndTypes, EveryTypeThroughAPipeDecodesToTheBytes) {
    std::vector<std::uint8_t> binary = SeededBytes(300, 41);
    binary[0] = 0x00;
    binary[150] = '\n';
    const std::vector<std::uint8_t> inputs[] = {binary, BytesOf("パイプから読んだテキスト\n")};
    for (const auto& input : inputs) {
        // The reference: the BMP of the same bytes at one pixel per module.
        ASSERT_EQ(RunCliPiped({"-", "-s", "1", "-o", folder / "ref.bmp"}, folder, input).exitCode,
                  0);
        const ModuleGrid modules = GridOfBitmap(folder / "ref.bmp");

        const struct {
            std::vector<std::string> args;
            const char* saveAs;  // where the standard output is kept, if it holds the image
            std::string file;    // else the file written
            bool text;
        } cases[] = {
            {{"-"}, "out.bmp", "", false},
            {{"-", "-o", "-"}, "out.bmp", "", false},
            {{"-t", "png", "-"}, "out.png", "", false},
            {{"-", "-o", folder / "file.png", "--verify"}, nullptr, folder / "file.png", false},
            {{"-", "--type=SVG", "--output", "-"}, "out.svg", "", false},
            {{"-", "-o", folder / "file.svg"}, nullptr, folder / "file.svg", false},
            {{"-", "-tUTF8"}, "out.txt", "", true},
            {{"-", "--type", "ansi"}, "out.txt", "", true},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::PrintToString(c.args));
            const CliRun run = RunCliPiped(c.args, folder, input);
            ASSERT_EQ(run.exitCode, 0) << run.err;
            std::string image = c.file;
            if (c.saveAs != nullptr) {
                // The stream holds the image alone; the message went to standard error.
                EXPECT_TRUE(Contains(run.err, "型で生成しました")) << run.err;
                image = Save(c.saveAs, run.out);
            } else {
                EXPECT_TRUE(Contains(run.out, "型で生成しました")) << run.out;
            }
            if (c.text) {
                EXPECT_EQ(GridOfHalfBlocks(run.out, static_cast<int>(modules.size())), modules);
            } else if (image.ends_with(".svg")) {
                ExpectDecodesTo(Rendered(image, 300), input);
            } else {
                ExpectDecodesTo(image, input);
            }
        }
    }
}

// The PNG, and the SVG drawn at a whole number of pixels per module, have
// exactly the BMP's pixels at every margin and size; drawn at any other
// scale the SVG has no grey pixel (no seam, no blur) and still reads.
TEST_F(CliStreamsAndTypes, PngAndSvgHaveTheBmpsPixelsAtEveryMargin) {
    const std::string input = Save("in.bin", "margins and sizes");
    for (const int margin : {0, 1, 4, 9}) {
        for (const int size : {1, 3}) {
            SCOPED_TRACE(testing::Message() << "margin " << margin << ", size " << size);
            const std::vector<std::string> layout = {"-m", std::to_string(margin), "-s",
                                                     std::to_string(size), input};
            for (const char* name : {"a.bmp", "a.png", "a.svg"}) {
                std::vector<std::string> args = layout;
                args.insert(args.end(), {"-o", folder / name});
                ASSERT_EQ(RunCli(args, folder).exitCode, 0);
            }
            const StoredPixels bmp(ReadBytes(folder / "a.bmp"));
            ASSERT_EQ(bmp.side, (21 + 2 * margin) * size);
            for (const std::string& image :
                 {std::string(folder / "a.png"), Rendered(folder / "a.svg", bmp.side)}) {
                EXPECT_EQ(PixelsUnlikeTheBmp(image, bmp), 0) << image;
            }
        }
    }
    const std::vector<std::uint8_t> png = ReadBytes(folder / "a.png");
    ASSERT_GT(png.size(), 26u);
    EXPECT_EQ(png[24], 1);  // IHDR: bit depth 1
    EXPECT_EQ(png[25], 0);  // greyscale

    ASSERT_EQ(RunCli({input, "-o", folder / "b.svg"}, folder).exitCode, 0);
    for (const int width : {87, 100, 173, 403}) {
        SCOPED_TRACE(width);
        const MagickImage read =
            ReadWithImageMagick(Rendered(folder / "b.svg", width), folder / "b.pgm");
        ASSERT_EQ(read.width, width);
        EXPECT_EQ(std::count_if(read.grey.begin(), read.grey.end(),
                                [](std::uint8_t v) { return v != 0 && v != 255; }),
                  0);
    }
    ExpectDecodesTo(Rendered(folder / "b.svg", 173), BytesOf("margins and sizes"));
}

// The largest symbol of random bytes at the module sizes that deflate is set for differently
// (one pixel, bytes that cut modules, bytes of whole modules, odd and even): every PNG has the
// BMP's pixels, and the SVG, drawn at 3 pixels per module, too; both read back to the bytes.
TEST_F(CliStreamsAndTypes, AVersion40SymbolKeepsItsPixelsInEveryPngSettingAndInSvg) {
    const std::vector<std::uint8_t> bytes = SeededBytes(2953, 40);
    WriteBytes(folder / "v40.bin", bytes);
    for (const int size : {1, 2, 3, 4, 7}) {
        SCOPED_TRACE(size);
        const std::vector<std::string> options = {folder / "v40.bin", "-s", std::to_string(size)};
        for (const char* name : {"v40.bmp", "v40.png", "v40.svg"}) {
            std::vector<std::string> args = options;
            args.insert(args.end(), {"-o", folder / name});
            ASSERT_EQ(RunCli(args, folder).exitCode, 0);
        }
        const StoredPixels bmp(ReadBytes(folder / "v40.bmp"));
        ASSERT_EQ(bmp.side, 185 * size);
        EXPECT_EQ(PixelsUnlikeTheBmp(folder / "v40.png", bmp), 0);
        if (size == 3) {
            const std::string svg = Rendered(folder / "v40.svg", bmp.side);
            EXPECT_EQ(PixelsUnlikeTheBmp(svg, bmp), 0);
            bool found = false;
            EXPECT_EQ(DecodeWithZxing(svg, folder, found), bytes);
            EXPECT_EQ(DecodeWithZxing(folder / "v40.png", folder, found), bytes);
            EXPECT_TRUE(found);
        }
    }
}

TEST_F(CliStreamsAndTypes, TheResolutionIsStoredInEachImageType) {
    const std::string input = Save("in.txt", "300 dpi");
    for (const char* name : {"r.png", "r.bmp", "r.svg", "plain.png"}) {
        std::vector<std::string> args = {input, "-s", "4", "-o", folder / name};
        if (std::string(name) != "plain.png") {
            args.insert(args.end(), {"--dpi", "300"});
        }
        ASSERT_EQ(RunCli(args, folder).exitCode, 0) << name;
    }
    // 300 dpi is 11,811 pixels per metre: PNG's pHYs chunk holds it big-endian
    // with unit 1 (the metre), the BMP header little-endian at offsets 38 and 42.
    const auto text = [](const std::vector<std::uint8_t>& bytes) {
        return std::string(bytes.begin(), bytes.end());
    };
    const std::string png = text(ReadBytes(folder / "r.png"));
    const std::string perMetre("\x00\x00\x2e\x23", 4);
    EXPECT_TRUE(Contains(png, "pHYs" + perMetre + perMetre + '\x01'));
    EXPECT_FALSE(Contains(text(ReadBytes(folder / "plain.png")), "pHYs"));
    const std::string bmp = text(ReadBytes(folder / "r.bmp"));
    EXPECT_EQ(bmp.substr(38, 8), std::string("\x23\x2e\x00\x00\x23\x2e\x00\x00", 8));
    // 29 modules of 4 pixels at 300 dpi: 116 / 300 inches.
    EXPECT_TRUE(
        Contains(text(ReadBytes(folder / "r.svg")), "width=\"9.821mm\" height=\"9.821mm\""));
}

TEST_F(CliStreamsAndTypes, StreamFailuresGiveTheMessageAndTheirCause) {
    const std::string unreadable = "指定されたファイルが見つからないか、壊れています\n";
    const std::string tooLarge = "ＱＲコードの容量をオーバーしています\n";
    const std::string saveFailed = "ファイル保存に失敗しました\n";
    ASSERT_EQ(mkfifo((folder / "fifo").c_str(), 0644), 0);
    std::filesystem::create_directory(folder / "dir");
    const int directory = open((folder / "dir").c_str(), O_RDONLY | O_DIRECTORY);
    const int full = open("/dev/full", O_WRONLY);
    ASSERT_GE(directory, 0);
    const struct {
        const char* what;
        std::vector<std::string> args;
        std::vector<std::uint8_t> piped;
        int standardInput;  // instead of the pipe, when not -1
        int exitCode;
        std::string says;
    } cases[] = {
        {"empty standard input",
         {"-"},
         {},
         -1,
         1,
         unreadable + "vantrel-cli: 標準入力: 入力が空です\n"},
        {"a FIFO without a writer",
         {folder / "fifo"},
         {},
         -1,
         1,
         unreadable + "vantrel-cli: " + (folder / "fifo") + ": 入力が空です\n"},
        {"standard input is a directory",
         {"-"},
         {},
         directory,
         1,
         unreadable + "vantrel-cli: 標準入力: " + SystemReason(EISDIR) + "\n"},
        {"a stream longer than any symbol",
         {"-"},
         SeededBytes(1 << 20, 5),
         -1,
         2,
         tooLarge + "入力は 2953 バイトを超えますが"},
        {"an endless device",
         {"/dev/zero"},
         {},
         -1,
         2,
         tooLarge + "入力は 2953 バイトを超えますが"},
        {"a stream too long for level H",
         {"-", "-l", "H"},
         SeededBytes(2000, 6),
         -1,
         2,
         tooLarge + "入力は 2000 バイトですが、レベル H の 40 型に収まるのは 1273 "
                    "バイトまでです。レベル M"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CliLimits limits;
        limits.standardInput = c.standardInput;
        const CliRun run = c.standardInput >= 0 ? RunCli(c.args, folder, limits)
                                                : RunCliPiped(c.args, folder, c.piped);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.substr(0, c.says.size()), c.says);
        EXPECT_EQ(folder.Entries(), (std::set<std::string>{"dir", "fifo"}));
    }

    // A FIFO the user may not read, tried as an ordinary user (root reads anything).
    ASSERT_EQ(mkfifo((folder / "closed").c_str(), 0000), 0);
    ASSERT_EQ(chmod(folder.path.c_str(), 0755), 0);
    const CliRun refused = RunCli({"--reuid=nobody", "--regid=nogroup", "--clear-groups",
                                   VANTREL_CLI_PATH, folder / "closed", "-o", folder / "x.bmp"},
                                  folder, {}, "/usr/bin/setpriv");
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err, unreadable + "vantrel-cli: " + (folder / "closed") + ": " +
                               SystemReason(EACCES) + "\n");

    // The standard output that cannot take the image: the cause names it.
    CliLimits limits;
    limits.standardOutput = full;
    const CliRun run = RunCli({Save("small.txt", "small"), "-o", "-"}, folder, limits);
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_EQ(run.err, saveFailed + "vantrel-cli: 標準出力: " + SystemReason(ENOSPC) + "\n");
    close(directory);
    close(full);
}

// A path that is a stream, such as /dev/stdin or the /dev/fd/N of a shell's
// <(...), is read as standard input is; "--" lets a file be named like an option.
TEST_F(CliStreamsAndTypes, StreamPathsAndFilesNamedLikeOptions) {
    const std::vector<std::uint8_t> bytes = BytesOf("read through /dev/stdin");
    const CliRun run = RunCliPiped({"/dev/stdin", "-o", folder / "s.png"}, folder, bytes);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ExpectDecodesTo(folder / "s.png", bytes);

    FedPipe pipe(bytes);
    const std::string path = "/dev/fd/" + std::to_string(pipe.ReadEnd());
    const CliRun substituted = RunCli({path, "-o", folder / "fd.bmp"}, folder);
    ASSERT_EQ(substituted.exitCode, 0) << substituted.err;
    ExpectDecodesTo(folder / "fd.bmp", bytes);

    WriteBytes(folder / "-x", BytesOf("a file named -x"));
    CliLimits inFolder;
    inFolder.currentFolder = folder.path;
    const CliRun dashed = RunCli({"-s", "3", "--", "-x"}, folder, inFolder);
    ASSERT_EQ(dashed.exitCode, 0) << dashed.err;
    ExpectDecodesTo(folder / "-x_QRCODE.bmp", BytesOf("a file named -x"));
}

// An image meant for the standard output is not poured onto a terminal, but
// the text types are drawn there; nothing is read or written for a refusal.
TEST_F(CliStreamsAndTypes, ImagesAreNotWrittenToATerminal) {
    const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    ASSERT_EQ(grantpt(terminal), 0);
    ASSERT_EQ(unlockpt(terminal), 0);
    const int screen = open(ptsname(terminal), O_RDWR | O_NOCTTY);
    ASSERT_GE(screen, 0);
    CliLimits onTerminal;
    onTerminal.standardOutput = screen;
    const std::string input = Save("tiny.txt", "hi");

    const struct {
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {{input, "-o", "-"}, 64},
        {{input, "-o", "-", "-t", "PNG"}, 64},
        {{input, "-o", "-", "-t", "svg"}, 64},
        {{input, "-o", "-", "-t", "UTF8"}, 0},
    };
    for (const auto& c : cases) {
        const CliRun run = RunCli(c.args, folder, onTerminal);
        EXPECT_EQ(run.exitCode, c.status) << c.args.back() << run.err;
        if (c.status != 0) {
            EXPECT_NE(run.err.find("端末に書き出しません"), std::string::npos) << run.err;
        }
    }
    close(screen);
    close(terminal);
}

// Standard input packed with --lha becomes the archive's one member, under
// --name or "stdin", as bsdtar and lhasa (independent readers) show; the copy the
// archiver reads lives in a private folder under TMPDIR that is gone after
// every run, whatever its end.
TEST_F(CliStreamsAndTypes, PackedStandardInputIsOneMemberUnderItsName) {
    TempFolder temporary;
    const char* const previous = std::getenv("TMPDIR");
    const std::string saved = previous != nullptr ? previous : "";
    setenv("TMPDIR", temporary.path.c_str(), 1);

    std::string text;
    for (int line = 1; line <= 1200; ++line) {
        text += std::to_string(line) + '\n';  // 4,893 bytes: packed they fit a symbol
    }
    const std::vector<std::uint8_t> bytes = BytesOf(text);
    const struct {
        std::vector<std::string> args;
        std::string image;
        const char* member;
    } cases[] = {
        {{"-", "--lha", "--name", "notes.tar", "-o", folder / "named.png", "--verify"},
         folder / "named.png",
         "notes.tar"},
        {{"--lha", "-", "-o", folder / "plain.bmp"}, folder / "plain.bmp", "stdin"},
        {{"--lha", "--name=日本語.txt", "-", "-o", folder / "japanese.bmp"},
         folder / "japanese.bmp",
         "日本語.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.member);
        const CliRun run = RunCliPiped(c.args, folder, bytes);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        bool found = false;
        WriteBytes(folder / "read.lzh", DecodeWithZxing(c.image, folder, found));
        ASSERT_TRUE(found);
        const std::string list =
            "bsdtar tf '" + (folder / "read.lzh") + "' > '" + (folder / "list.txt") + "'";
        ASSERT_EQ(std::system(list.c_str()), 0);
        const std::vector<std::uint8_t> listing = ReadBytes(folder / "list.txt");
        EXPECT_EQ(std::string(listing.begin(), listing.end()), c.member + std::string("\n"));
        const std::string print =
            "lhasa pq '" + (folder / "read.lzh") + "' > '" + (folder / "member") + "'";
        ASSERT_EQ(std::system(print.c_str()), 0);
        EXPECT_EQ(ReadBytes(folder / "member"), bytes);
        EXPECT_TRUE(temporary.Entries().empty());
    }

    const CliRun empty = RunCliPiped({"-", "--lha"}, folder, {});
    EXPECT_EQ(empty.exitCode, 1);
    EXPECT_EQ(
        empty.err,
        "指定されたファイルが見つからないか、壊れています\nvantrel-cli: 標準入力: 入力が空です\n");
    // More than a restore would unpack is refused without reading further.
    const CliRun endless = RunCli({"/dev/zero", "--lha", "-o", folder / "zero.bmp"}, folder);
    EXPECT_EQ(endless.exitCode, 2);
    EXPECT_TRUE(Contains(endless.err, "67108864 バイトを超えます")) << endless.err;
    EXPECT_TRUE(temporary.Entries().empty());
    EXPECT_FALSE(std::filesystem::exists(folder / "zero.bmp"));

    if (previous != nullptr) {
        setenv("TMPDIR", saved.c_str(), 1);
    } else {
        unsetenv("TMPDIR");
    }
}

}  // namespace
