// The generate command run from the dialog, end to end: the symbol written is
// read back with zxing-cpp, and every outcome ends in one closing message.
#include <ZXing/ReadBarcode.h>
#include <wx/image.h>

#include "main_dialog_fixture.h"

namespace {

// Runs the generate command through its button, with the file chooser and message answers queued
// in the fake services, and checks what the user and the disk end up with.
// GenerateFixture::Prepare writes an input file, browses to it, sets the combos and queues the
// save answer; the test then clicks Generate, reads the message through OnlyMessage and decodes
// the written bitmap with ReadSymbol. The global generateSettings is checked as well, because it
// outlives a command and carries state into the next one. Answers are used up in order, so the
// browse answer has to be gone before the save answer is queued.
struct DecodedSymbol {
    bool read = false;
    std::vector<std::uint8_t> bytes;
    int width = 0;  // pixels, quiet zone included
};

// A file that cannot be loaded gives the default result, with read false and width 0. A bitmap
// that loads but holds no readable code also has read false, but keeps its real width.
DecodedSymbol ReadSymbol(const std::string& bmpPath) {
    DecodedSymbol symbol;
    wxImage image;
    if (!image.LoadFile(wxString(bmpPath.c_str(), *wxConvFileName), wxBITMAP_TYPE_BMP)) {
        return symbol;
    }
    symbol.width = image.GetWidth();
    // The cast makes the product a size_t before multiplying, so a large image cannot overflow
    // int.
    std::vector<std::uint8_t> luminance(static_cast<std::size_t>(image.GetWidth()) *
                                        image.GetHeight());
    const unsigned char* rgb = image.GetData();
    for (std::size_t i = 0; i < luminance.size(); ++i) {
        // wxImage keeps three bytes per pixel, so pixel 2 starts at byte 6. In a black and white
        // symbol the three channels are equal, and the first one serves as luminance.
        luminance[i] = rgb[3 * i];
    }
    const ZXing::ImageView view(luminance.data(), image.GetWidth(), image.GetHeight(),
                                ZXing::ImageFormat::Lum);
    const ZXing::Result result =
        ZXing::ReadBarcode(view, ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode));
    symbol.read = result.isValid();
    // The raw bytes are kept instead of the decoded text, since the inputs are arbitrary binary
    // data that a character conversion could change.
    symbol.bytes.assign(result.bytes().begin(), result.bytes().end());
    return symbol;
}

class GenerateFixture : public MainDialogTest {
  protected:
    // Picks the combo items, browses to a new input and answers the save dialog.
    void Prepare(std::size_t bytes, int levelIndex, int moduleSizeIndex, int versionIndex,
                 const std::string& outputPath) {
        // The seed mixes size and level, so that cases differ in content: 14 bytes at level index
        // 1 give seed 45, 15 bytes give 46.
        input = SeededBytes(bytes, static_cast<std::uint32_t>(bytes + 31 * levelIndex));
        inputPath = temp / "input.dat";
        WriteBytes(inputPath, input);
        // Browsing uses up its own queued answer here. Queuing the save answer before this would
        // let the browse command take the output path as its input.
        BrowseTo(inputPath);
        Get<wxChoice>(IDC_LEVEL_COMBO).SetSelection(levelIndex);
        Get<wxChoice>(IDC_MODULE_SIZE_COMBO).SetSelection(moduleSizeIndex);
        Get<wxChoice>(IDC_VERSION_COMBO).SetSelection(versionIndex);
        services.fileAnswers.push_back(Chosen(outputPath));
    }

    // Counts question boxes too, so a test that meets the overwrite question has to index the
    // messages itself. Loops must clear the messages before each round. The checks are EXPECT
    // because a fatal gtest assertion cannot be used in a function that returns a value; the empty
    // test then guards the index.
    std::string OnlyMessage() {
        EXPECT_EQ(services.messages.size(), 1u);
        if (services.messages.empty()) {
            return {};
        }
        EXPECT_EQ(services.messages[0].caption, "Vantrel");
        return services.messages[0].text;
    }

    std::vector<std::uint8_t> input;
    std::string inputPath;
};

using DialogGenerateEnd = GenerateFixture;

TEST_F(DialogGenerateEnd, WritesTheSmallestVersionThatHoldsTheData) {
    struct VersionCase {
        std::size_t bytes;
        int level, moduleSizeIndex, versionIndex;
        int expectedVersion;  // from the byte capacities of the symbol standard
    };
    // Combo indexes start at 0, so version index 9 asks for version 10. Ten bytes at H would
    // already fit version 2, which shows that the request raises the version and is not just an
    // upper limit.
    const VersionCase cases[] = {
        {100, 0, 1, 0, 5},    // L: version 4 holds 78 bytes, version 5 holds 106
        {14, 1, 0, 0, 1},     // M: version 1 holds 14 bytes
        {15, 1, 2, 0, 2},     // one more needs version 2
        {10, 3, 0, 9, 10},    // the version asked for is a minimum
        {1273, 3, 0, 0, 40},  // H: the most version 40 holds
    };
    for (const VersionCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bytes << " bytes, level " << c.level);
        services.messages.clear();
        // The byte count in the name makes each output a new file, so no overwrite question adds a
        // second message.
        const std::string output = temp / ("symbol" + std::to_string(c.bytes) + ".bmp");
        Prepare(c.bytes, c.level, c.moduleSizeIndex, c.versionIndex, output);
        Click(IDC_GENERATE);

        EXPECT_EQ(OnlyMessage(),
                  "ＱＲコードを " + std::to_string(c.expectedVersion) + " 型で生成しました");
        EXPECT_EQ(SizeText(), std::to_string(c.bytes) + " byte");
        const DecodedSymbol symbol = ReadSymbol(output);
        // Stops the test here, because bytes and width say nothing useful about a symbol that was
        // not read.
        ASSERT_TRUE(symbol.read);
        EXPECT_EQ(symbol.bytes, input);
        const int modules = 4 * c.expectedVersion + 17;
        // The quiet zone is 4 modules on each side, hence the 8. For the first case version 5 has
        // 37 modules, 45 with the margin, and at 2 pixels each the image is 90 wide.
        EXPECT_EQ(symbol.width, (modules + 8) * (c.moduleSizeIndex + 1));
        // The record after the command.
        EXPECT_EQ(generateSettings.version, c.expectedVersion);
        EXPECT_EQ(generateSettings.level, c.level);
        EXPECT_EQ(generateSettings.moduleSize, c.moduleSizeIndex + 1);
        EXPECT_EQ(generateSettings.maskPattern, -1);
        // The input must be let go at the end of a command: a length left above 0 makes the next
        // command stop without a message, as HeldInputStopsTheCommandSilentlyOnce shows.
        EXPECT_EQ(generateSettings.inputData, nullptr);
        EXPECT_EQ(generateSettings.inputLength, 0u);
        EXPECT_EQ(generateSettings.outputPath, output);
    }
}

// The failures arise at different stages, which the size text reveals: an oversized input and a
// failed save still show the byte count, while an empty input counts as one whose size cannot be
// had.
TEST_F(DialogGenerateEnd, FailuresEndInTheirMessageAndWriteNothing) {
    struct FailureCase {
        const char* what;
        std::size_t bytes;
        int level;
        const char* outputName;
        const char* message;
        const char* sizeText;
    };
    // Version 40 holds 2953 bytes at L and 1273 at H, so 3000 fits nowhere and 1274 is one byte
    // over the limit that the success test just meets.
    const FailureCase cases[] = {
        {"larger than any symbol", 3000, 0, "big.bmp", "ＱＲコードの容量をオーバーしています",
         "3000 byte"},
        {"too large for level H", 1274, 3, "h.bmp", "ＱＲコードの容量をオーバーしています",
         "1274 byte"},
        {"empty input", 0, 0, "empty.bmp", "指定されたファイルが見つからないか、壊れています",
         "サイズが取得できません"},
        {"output folder missing", 100, 0, "no/such/folder/out.bmp", "ファイル保存に失敗しました",
         "100 byte"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        services.messages.clear();
        const std::string output = temp / c.outputName;
        Prepare(c.bytes, c.level, 0, 0, output);
        Click(IDC_GENERATE);
        EXPECT_EQ(OnlyMessage(), c.message);
        EXPECT_EQ(SizeText(), c.sizeText);
        // This also holds for the missing folder, as exists returns false for an absent parent
        // instead of throwing.
        EXPECT_FALSE(std::filesystem::exists(output));
        EXPECT_EQ(generateSettings.outputPath, output);  // set before the outcome was known
        EXPECT_EQ(generateSettings.inputData, nullptr);
        EXPECT_EQ(generateSettings.inputLength, 0u);
    }
}

TEST_F(DialogGenerateEnd, TheInputItselfIsRefusedAsOutputAndSaysSo) {
    struct SameFileCase {
        const char* what;
        std::string output;
    };
    // This local path hides the fixture's input bytes for the rest of the test.
    const std::string input = temp / "notes.bmp";
    // The link is made before its target exists, which a symlink allows; WriteBytes creates the
    // target in the loop.
    std::filesystem::create_symlink(input, temp / "link.bmp");
    const SameFileCase cases[] = {{"the input's own name", input},
                                  {"a link to it", temp / "link.bmp"}};
    for (const SameFileCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The input is written anew each round, so the second case does not depend on what the
        // first left behind.
        const std::vector<std::uint8_t> bytes = SeededBytes(100, 61);
        WriteBytes(input, bytes);
        BrowseTo(input);
        services.messages.clear();
        services.fileAnswers.push_back(Chosen(c.output));
        // Both names exist, so the overwrite question comes first. A yes to it must not get past
        // the refusal.
        services.messageAnswers.push_back(wxYES);  // overwrite it, says the user
        Click(IDC_GENERATE);
        ASSERT_EQ(services.messages.size(), 2u);  // the question, then the closing message
        EXPECT_EQ(services.messages[1].text,
                  "ファイル保存に失敗しました\n出力先が入力ファイルそのものです");
        EXPECT_EQ(ReadBytes(input), bytes);
        // The link must still be a link: a save that replaced it with a regular file would leave
        // the input's bytes intact and pass the check above.
        EXPECT_TRUE(std::filesystem::is_symlink(temp / "link.bmp"));
    }
}

TEST_F(DialogGenerateEnd, InputGoneSinceBrowsingIsReported) {
    const std::string output = temp / "gone.bmp";
    Prepare(100, 0, 0, 0, output);
    // Browsing has already shown 100 byte. The command reads the file again, finds it gone and
    // replaces that size text.
    std::filesystem::remove(inputPath);
    Click(IDC_GENERATE);
    EXPECT_EQ(OnlyMessage(), "指定されたファイルが見つからないか、壊れています");
    EXPECT_EQ(SizeText(), "サイズが取得できません");
    EXPECT_FALSE(std::filesystem::exists(output));
}

TEST_F(DialogGenerateEnd, PackingWithoutArchiverModuleIsReported) {
    // The module is looked for next to the program and in its installed folder.
    if (std::filesystem::exists(VANTREL_INSTALLED_MODULE)) {
        GTEST_SKIP() << "an archiver module is installed at " << VANTREL_INSTALLED_MODULE;
    }
    const std::string output = temp / "packed.bmp";
    Prepare(100, 0, 0, 0, output);
    Get<wxStaticText>(IDC_SIZE_TEXT).SetLabel("kept");
    Get<wxCheckBox>(IDC_LHA_CHECK).SetValue(true);
    Click(IDC_GENERATE);
    EXPECT_EQ(OnlyMessage(), "Unlha32.dllが認識できません");
    EXPECT_EQ(SizeText(), "kept");
    EXPECT_FALSE(std::filesystem::exists(output));
    EXPECT_EQ(generateSettings.outputPath, output);
    // No archive is left in the input's folder.
    for (const auto& entry : std::filesystem::directory_iterator(temp.Path())) {
        EXPECT_NE(entry.path().extension(), ".lzh") << entry.path();
    }
}

TEST_F(DialogGenerateEnd, BitmapFilterAddsTheExtensionTheChooserLeftOut) {
    struct ExtensionCase {
        const char* typed;
        int filterIndex;
        const char* written;
    };
    // A dot in the name does not count as an extension by itself: input.dat_QRCODE still gets
    // .bmp, while other.png is left alone.
    const ExtensionCase cases[] = {
        {"input.dat_QRCODE", 0, "input.dat_QRCODE.bmp"},
        {"plain", 0, "plain.bmp"},
        {"already.bmp", 0, "already.bmp"},
        {"other.png", 0, "other.png"},
        {"as-typed", 1, "as-typed"},  // all files: the name stands
    };
    for (const ExtensionCase& c : cases) {
        SCOPED_TRACE(c.typed);
        services.messages.clear();
        Prepare(20, 0, 0, 0, "");
        // Prepare takes no filter index, so the answer it queued last is replaced by one that
        // carries it.
        services.fileAnswers.back() = Chosen(temp / c.typed, c.filterIndex);
        Click(IDC_GENERATE);
        // At level L version 1 holds 17 bytes and version 2 holds 32, so 20 bytes need version 2.
        EXPECT_EQ(OnlyMessage(), "ＱＲコードを 2 型で生成しました");
        EXPECT_EQ(generateSettings.outputPath, temp / c.written);
        // The content is a bitmap whatever the name says: other.png is loaded as BMP too.
        EXPECT_TRUE(ReadSymbol(temp / c.written).read);
    }
}

TEST_F(DialogGenerateEnd, ExistingFileIsReplacedOnlyWhenTheUserAgrees) {
    const std::string output = temp / "existing.bmp";
    WriteBytes(output, {'m', 'i', 'n', 'e'});

    // "No": the chooser comes back with the name, then is cancelled.
    Prepare(20, 0, 0, 0, output);
    // Only one save answer is queued, so when the chooser returns after the no it finds none and
    // counts as cancelled.
    services.messageAnswers.push_back(wxNO);
    Click(IDC_GENERATE);
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0].text, "existing.bmp は既に存在します。\n上書きしますか?");
    EXPECT_NE(services.messages[0].style & wxYES_NO, 0);
    ASSERT_EQ(services.fileRequests.size(), 3u);  // browse, save, save again
    EXPECT_EQ(services.fileRequests[2].initialFileName, "existing.bmp");
    EXPECT_EQ(ReadBytes(output), (std::vector<std::uint8_t>{'m', 'i', 'n', 'e'}));

    // "Yes": the symbol replaces the file.
    services.messages.clear();
    Prepare(20, 0, 0, 0, output);
    services.messageAnswers.push_back(wxYES);
    Click(IDC_GENERATE);
    ASSERT_EQ(services.messages.size(), 2u);
    EXPECT_EQ(services.messages[1].text, "ＱＲコードを 2 型で生成しました");
    EXPECT_TRUE(ReadSymbol(output).read);
}

TEST_F(DialogGenerateEnd, HeldInputStopsTheCommandSilentlyOnce) {
    const std::string output = temp / "guarded.bmp";
    Prepare(20, 0, 0, 0, output);
    // Set after Prepare, so that it is in place when Generate is clicked. The stop comes after the
    // save dialog, which is why the output path is recorded although nothing is written.
    generateSettings.inputLength = 5;  // a command that never reached its end
    Click(IDC_GENERATE);
    EXPECT_TRUE(services.messages.empty());
    EXPECT_EQ(generateSettings.outputPath, output);
    // The stopped run clears the length itself, and this is what lets the next click go through.
    EXPECT_EQ(generateSettings.inputLength, 0u);
    EXPECT_FALSE(std::filesystem::exists(output));

    // The stopped run used up the first save answer. The file was not written, so this one raises
    // no overwrite question.
    services.fileAnswers.push_back(Chosen(output));
    Click(IDC_GENERATE);  // the next one runs normally
    EXPECT_EQ(OnlyMessage(), "ＱＲコードを 2 型で生成しました");
    EXPECT_TRUE(ReadSymbol(output).read);

    // And the view command opens what was written.
    Click(IDC_VIEW_SYMBOL);
    EXPECT_EQ(services.launched, std::vector<std::string>{output});
}

}  // namespace
