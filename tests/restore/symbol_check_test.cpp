// Checking a written BMP against the input: the check's verdicts, the causes they keep, and
// the limit they share with --restore.
#include "symbol_check.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cli_runner.h"
#include "file_test_support.h"
#include "restore_module.h"
#include "symbol_bitmap.h"
#include "verify_command.h"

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

TEST(RestoreSymbolCheck, MatchMismatchAndUnreadable) {
    TempFolder folder;
    std::vector<std::uint8_t> data = BytesOf(std::string("binary\0data\xff", 12));
    for (const int m : {1, 2, 5}) {
        const std::string path = WriteSymbol(folder, data, m);
        EXPECT_EQ(CheckSymbolFile(path, data, false).check, SymbolCheck::Match)
            << "module size " << m;
        EXPECT_EQ(CheckSymbolFile(path, BytesOf("binary"), false).check, SymbolCheck::Mismatch);
    }
    WriteBytes(folder / "text.bmp", BytesOf("not a bitmap"));
    EXPECT_EQ(CheckSymbolFile(folder / "text.bmp", data, false).check, SymbolCheck::Unreadable);
    EXPECT_EQ(CheckSymbolFile(folder / "missing.bmp", data, false).check, SymbolCheck::Unreadable);
}

// What went wrong is kept: the image's path and the restore module's own reason, and
// --verify's one line says it after its verdict.
TEST(RestoreSymbolCheck, AFailedCheckKeepsTheRestoreModulesCause) {
    TempFolder folder;
    const std::vector<std::uint8_t> data = BytesOf("kept");
    const std::string text = folder / "text.bmp";
    WriteBytes(text, BytesOf("not a bitmap"));
    const SymbolCheckResult unreadable = CheckSymbolFile(text, data, false);
    EXPECT_EQ(unreadable.check, SymbolCheck::Unreadable);
    EXPECT_EQ(unreadable.cause.path, text);
    EXPECT_EQ(unreadable.cause.Reason().rfind("not readable as an image: ", 0), 0u)
        << unreadable.cause.Describe();

    const CommandResult verified = VerifySymbolFiles({text}, data, false);
    EXPECT_EQ(verified.status, ExitStatus::VerifyMismatch);
    EXPECT_EQ(verified.cause.Describe(), "Verification failed: no QR Code can be read from " +
                                             text + ": " + unreadable.cause.Reason());

    const std::string missing = folder / "missing.bmp";
    EXPECT_EQ(VerifySymbolFiles({missing}, data, false).cause.Describe(),
              "Verification failed: no QR Code can be read from " + missing + ": " +
                  std::strerror(ENOENT));
}

// --verify reads an image up to the restore module's own limit, the one --restore reads to:
// an image file beyond 64 MiB reaches the module (which finds it no image), one beyond the
// limit is too large for both.
TEST(RestoreSymbolCheck, VerifyAndRestoreReadImagesUpToTheModulesOneLimit) {
    TempFolder folder;
    const std::vector<std::uint8_t> data = BytesOf("large");
    const struct {
        std::uint64_t size;
        bool tooLarge;
    } cases[] = {
        {(std::uint64_t{64} << 20) + 1, false},
        {restoreImageBytesLimit, false},
        {restoreImageBytesLimit + 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        const std::string image = folder / "large.bmp";
        std::filesystem::remove(image);
        WriteBytes(image, BytesOf("BM"));
        ASSERT_EQ(truncate(image.c_str(), static_cast<off_t>(c.size)), 0);
        const SymbolCheckResult checked = CheckSymbolFile(image, data, false);
        EXPECT_EQ(checked.check, SymbolCheck::Unreadable);
        EXPECT_EQ(checked.cause.error == EFBIG, c.tooLarge) << checked.cause.Describe();

        const CliRun restored = RunCli({"-d", "-o", folder / "out", image}, folder);
        EXPECT_EQ(restored.exitCode, 1) << restored.err;
        EXPECT_EQ(restored.err.find(SystemReason(EFBIG)) != std::string::npos, c.tooLarge)
            << restored.err;
    }
}

}  // namespace
