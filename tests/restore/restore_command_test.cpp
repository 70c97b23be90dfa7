// The command core's restore entry on its own: what it returns for the front end to tell.
#include "restore_command.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "file_test_support.h"
#include "symbol_bitmap.h"

namespace {

TEST(RestoreCommand, GivesTheStatusTheFirstCauseAndTheLinesToTell) {
    TempFolder folder;
    std::vector<std::uint8_t> data = BytesOf("restored by the core");
    GenerateSettings settings;
    settings.inputData = data.data();
    settings.inputLength = static_cast<std::uint32_t>(data.size());
    settings.outputPath = folder / "notes.txt_QRCODE.bmp";
    ASSERT_EQ(WriteSymbolBitmap(settings), GenerateStatus::Ok);

    RestoreRequest request;
    request.images = {settings.outputPath};
    RestoreReport restored;
    const CommandResult result = RestoreFiles(request, restored);
    EXPECT_TRUE(result.Ok()) << result.cause.Describe();
    EXPECT_TRUE(restored.messages.empty());
    ASSERT_EQ(restored.files.size(), 1u);
    EXPECT_EQ(restored.files[0].path, folder / "notes.txt");
    EXPECT_TRUE(restored.files[0].written);
    EXPECT_EQ(ReadBytes(folder / "notes.txt"), data);

    // The same again: the file is there, and a missing image follows; the first failure is the
    // run's status and cause, and each failure is a line to tell.
    request.images.push_back(folder / "missing.png");
    RestoreReport again;
    const CommandResult failed = RestoreFiles(request, again);
    EXPECT_EQ(failed.status, ExitStatus::OutputExists);
    EXPECT_EQ(failed.cause.path, folder / "notes.txt");
    ASSERT_EQ(again.messages.size(), 2u);
    EXPECT_EQ(again.messages[0],
              folder / "missing.png" + ": cannot read the image: " + std::strerror(ENOENT));
    EXPECT_EQ(again.messages[1], folder / "notes.txt" + ": already exists (--force replaces it)");
    EXPECT_EQ(again.status, 73);
}

}  // namespace
