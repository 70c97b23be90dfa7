// Loading the input: regular files only, never blocking, never reading more
// than a symbol can hold.
#include "load_input_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>

#include "file_test_support.h"

namespace {

constexpr std::uint32_t untouched = 0xC0FFEE;

class AppLoadInputFile : public testing::Test {
  protected:
    void TearDown() override { FreeInputData(settings); }

    GenerateSettings settings;
    TempFolder folder;
};

TEST_F(AppLoadInputFile, ARegularFileIsLoadedWholeWithItsExactSize) {
    std::vector<std::uint8_t> bytes(300);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(i * 7);  // NUL bytes included
    }
    const std::string path = folder / "data.bin";
    WriteBytes(path, bytes);

    EXPECT_EQ(LoadInputFile(path, 1, settings), 300u);
    EXPECT_EQ(settings.inputData, nullptr) << "size only";

    FaultyFileOps trickle;
    trickle.maxRead = 7;  // short reads are carried on
    EXPECT_EQ(LoadInputFile(path, 0, settings, trickle), 300u);
    ASSERT_NE(settings.inputData, nullptr);
    ASSERT_EQ(settings.inputLength, 300u);
    EXPECT_EQ(std::vector<std::uint8_t>(settings.inputData, settings.inputData + 300), bytes);
}

TEST_F(AppLoadInputFile, AnythingButANonEmptyRegularFileGivesSizeZeroAtOnce) {
    WriteBytes(folder / "empty", {});
    std::filesystem::create_directory(folder / "dir");
    ASSERT_EQ(mkfifo((folder / "fifo").c_str(), 0644), 0);  // no writer: a blocking open would hang

    const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = folder / "sock";
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    for (const std::string& path :
         {folder / "missing", folder / "empty", folder / "dir", folder / "fifo", socketPath,
          std::string("/dev/null"), std::string("/dev/zero"), std::string()}) {
        SCOPED_TRACE(path);
        settings.inputLength = untouched;
        EXPECT_EQ(LoadInputFile(path, 0, settings), 0u);
        EXPECT_EQ(settings.inputData, nullptr);
        EXPECT_EQ(settings.inputLength, untouched);
    }
    close(sock);
}

// Counts the bytes read through it.
struct BytesCounted : FileOps {
    std::uint64_t bytesRead = 0;
    ssize_t Read(int fd, void* buffer, std::size_t size) override {
        const ssize_t got = FileOps::Read(fd, buffer, size);
        bytesRead += got > 0 ? static_cast<std::uint64_t>(got) : 0;
        return got;
    }
};

// A file too large for any symbol is sized and read no further than one byte
// past what a symbol holds, and no buffer is kept.
TEST_F(AppLoadInputFile, FilesLargerThanAnySymbolAreReadNoFurtherThanASymbolHolds) {
    const struct {
        const char* name;
        std::uint64_t size;
        bool loaded;
    } cases[] = {
        {"largest", largestSymbolInput, true},          {"one more", largestSymbolInput + 1, false},
        {"four gibibytes", 4294967296u, false},          // low 32 bits 0: never mistaken for empty
        {"four gibibytes and one", 4294967297u, false},  // never mistaken for one byte
        {"five gibibytes", 5368709120u, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder / c.name;
        {
            const int fd = open(path.c_str(), O_WRONLY | O_CREAT, 0644);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(ftruncate(fd, static_cast<off_t>(c.size)), 0);  // sparse
            close(fd);
        }
        BytesCounted counting;
        EXPECT_EQ(LoadInputFile(path, 0, settings, counting), c.size);
        EXPECT_EQ(settings.inputData != nullptr, c.loaded);
        EXPECT_LE(counting.bytesRead, largestSymbolInput + 1);
        FreeInputData(settings);
        std::filesystem::remove(path);
    }
}

TEST_F(AppLoadInputFile, AReadErrorLeavesNoBufferButKeepsTheSize) {
    const std::string path = folder / "bad.bin";
    WriteBytes(path, std::vector<std::uint8_t>(100, 1));
    for (const char* failing : {"read", "fstat", "open"}) {
        SCOPED_TRACE(failing);
        FaultyFileOps probe;
        ASSERT_EQ(LoadInputFile(path, 0, settings, probe), 100u);
        FreeInputData(settings);
        const auto at = std::find(probe.log.begin(), probe.log.end(), failing) - probe.log.begin();

        FaultyFileOps faulty;
        faulty.failAt = static_cast<int>(at);
        settings.inputLength = untouched;
        const std::uint64_t size = LoadInputFile(path, 0, settings, faulty);
        EXPECT_EQ(size, std::string(failing) == "read" ? 100u : 0u);
        EXPECT_EQ(settings.inputData, nullptr);
        EXPECT_EQ(settings.inputLength, untouched);
    }
}

}  // namespace

// Reports a chosen size for every file, as sysfs (4096) and procfs (0) do for
// files that hold a few bytes.
struct MisreportedSize : FileOps {
    off_t reported = 0;
    int Fstat(int fd, struct stat* info) override {
        const int result = FileOps::Fstat(fd, info);
        info->st_size = reported;
        return result;
    }
};

// A pseudo-file is judged by what it holds, not by the size it reports.
TEST_F(AppLoadInputFile, AFileWhoseReportedSizeIsWrongIsLoadedForWhatItHolds) {
    const std::vector<std::uint8_t> bytes = BytesOf("always [madvise] never\nmore\n");
    const std::string path = folder / "setting";
    WriteBytes(path, bytes);
    for (const off_t reported : {off_t{4096}, off_t{0}, off_t{1} << 40}) {
        SCOPED_TRACE(reported);
        MisreportedSize ops;
        ops.reported = reported;
        EXPECT_EQ(LoadInputFile(path, 0, settings, ops), bytes.size());
        ASSERT_NE(settings.inputData, nullptr);
        EXPECT_EQ(std::vector<std::uint8_t>(settings.inputData,
                                            settings.inputData + settings.inputLength),
                  bytes);
        FreeInputData(settings);
    }
}
