// Writing a module matrix to a BMP file: the pixels, the replacement of an
// existing file and the failures that must lose nothing.
#include "matrix_bitmap.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <random>

#include "bitmap_layout.h"
#include "bmp_test_reader.h"
#include "file_test_support.h"

namespace {

// A matrix of `size` modules with a seeded random pattern.
void FillRandomly(ModuleMatrix& modules, int size, unsigned seed) {
    std::mt19937 random(seed);
    for (int x = 0; x < size; ++x) {
        for (int y = 0; y < size; ++y) {
            modules[x][y] = static_cast<std::uint8_t>(random() & 1);
        }
    }
}

TEST(OutputMatrixBitmap, ImageMagickSeesEveryModuleAsAnMbyMSquare) {
    static ModuleMatrix modules{};
    constexpr int size = 25;
    constexpr int m = 3;
    FillRandomly(modules, size, 20240601);
    modules[0][0] = 1;         // the corners pin the orientation
    modules[size - 1][0] = 0;  // top right light
    modules[0][size - 1] = 1;  // bottom left dark
    TempFolder folder;
    const std::string path = folder / "symbol.bmp";
    ASSERT_TRUE(WriteMatrixBitmap(modules, size, m, path.c_str(), SystemFileOps()));

    const MagickImage image = ReadWithImageMagick(path, folder / "symbol.pgm");
    const int side = (size + 8) * m;
    ASSERT_EQ(image.width, side);
    ASSERT_EQ(image.height, side);
    int wrong = 0;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const int mx = x / m - 4;
            const int my = y / m - 4;
            const bool dark = mx >= 0 && mx < size && my >= 0 && my < size && modules[mx][my];
            const std::uint8_t expected = dark ? 0 : 255;
            if (image.grey[static_cast<std::size_t>(y) * side + x] != expected && ++wrong < 5) {
                ADD_FAILURE() << "pixel (" << x << ", " << y << ")";
            }
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(ReadBytes(path).size(), static_cast<std::size_t>(GeometryFor(size, m).fileBytes));
}

TEST(OutputMatrixBitmap, PaddingBitsAndBytesAreZeroInEveryRow) {
    static ModuleMatrix modules{};
    FillRandomly(modules, 21, 7);
    TempFolder folder;
    const std::string path = folder / "padded.bmp";
    // 29 * 5 = 145 pixels: 18 bytes and 1 bit used, 20 bytes per row.
    ASSERT_TRUE(WriteMatrixBitmap(modules, 21, 5, path.c_str(), SystemFileOps()));
    const StoredPixels pixels(ReadBytes(path));
    ASSERT_EQ(pixels.side, 145);
    ASSERT_EQ(pixels.rowBytes, 20);
    for (int row = 0; row < pixels.side; ++row) {
        const std::uint8_t* bytes = pixels.StoredRow(row);
        ASSERT_EQ(bytes[18] & 0x7F, 0) << "row " << row;
        ASSERT_EQ(bytes[19], 0) << "row " << row;
    }
}

TEST(OutputMatrixBitmap, ALongerExistingFileIsReplacedAndEndsAtTheNewSize) {
    static ModuleMatrix modules{};
    TempFolder folder;
    const std::string path = folder / "old.bmp";
    WriteBytes(path, std::vector<std::uint8_t>(1'000'000, 0xA5));
    ASSERT_TRUE(WriteMatrixBitmap(modules, 21, 1, path.c_str(), SystemFileOps()));
    const std::vector<std::uint8_t> bytes = ReadBytes(path);
    EXPECT_EQ(bytes.size(), 178u);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(folder.Entries(), std::set<std::string>{"old.bmp"});
}

TEST(OutputMatrixBitmap, ANameOfTheLongestLengthCanBeWritten) {
    static ModuleMatrix modules{};
    TempFolder folder;
    const std::string name(255, 'n');  // NAME_MAX: no room for a suffix
    ASSERT_TRUE(WriteMatrixBitmap(modules, 21, 1, (folder / name).c_str(), SystemFileOps()));
    EXPECT_EQ(folder.Entries(), std::set<std::string>{name});
}

TEST(OutputMatrixBitmap, SizesOutsideTheirRangesWriteNothing) {
    static ModuleMatrix modules{};
    TempFolder folder;
    const std::string path = folder / "never.bmp";
    const int bad[][2] = {{21, 0}, {21, 21}, {20, 4}, {178, 4}, {21, -1}};
    for (const auto& sizes : bad) {
        EXPECT_FALSE(WriteMatrixBitmap(modules, sizes[0], sizes[1], path.c_str(), SystemFileOps()));
    }
    EXPECT_TRUE(folder.Entries().empty());
}

// Walks every file call of a successful write and fails each in turn: the
// old file must keep its bytes and no temporary file may stay behind. The
// walk is made with the new file unnamed until commit, and again on a file
// system without unnamed files, where it is created under its hidden name.
TEST(OutputMatrixBitmap, AFailureAtAnyCallLeavesTheOldFileAndNoTemporary) {
    static ModuleMatrix modules{};
    FillRandomly(modules, 177, 3);
    TempFolder folder;
    const std::string path = folder / "keep.bmp";
    const std::vector<std::uint8_t> old = BytesOf("the user's earlier file");

    int callsOfARun = 0;
    for (const int refuseUnnamed : {0, EOPNOTSUPP}) {
        FaultyFileOps counting;
        counting.maxWrite = 20000;  // short writes: several calls per chunk
        counting.refuseUnnamed = refuseUnnamed;
        WriteBytes(path, old);
        ASSERT_TRUE(WriteMatrixBitmap(modules, 177, 4, path.c_str(), counting));
        ASSERT_GT(std::count(counting.log.begin(), counting.log.end(), "write"), 3);
        // Only a file written unnamed has to be linked to a name.
        EXPECT_EQ(std::count(counting.log.begin(), counting.log.end(), "linkat"),
                  refuseUnnamed == 0 ? 1 : 0);
        callsOfARun = counting.calls;

        for (const int errorCode : {EIO, ENOSPC}) {
            for (int call = 0; call < counting.calls; ++call) {
                SCOPED_TRACE(testing::Message()
                             << counting.log[call] << " (call " << call << "), errno " << errorCode
                             << ", unnamed refused with " << refuseUnnamed);
                WriteBytes(path, old);
                FaultyFileOps faulty;
                faulty.maxWrite = counting.maxWrite;
                faulty.refuseUnnamed = refuseUnnamed;
                faulty.failAt = call;
                faulty.failErrno = errorCode;
                EXPECT_FALSE(WriteMatrixBitmap(modules, 177, 4, path.c_str(), faulty));
                EXPECT_EQ(ReadBytes(path), old);
                EXPECT_EQ(folder.Entries(), std::set<std::string>{"keep.bmp"});
            }
        }
    }
    WriteBytes(path, old);
    ASSERT_TRUE(WriteMatrixBitmap(modules, 177, 4, path.c_str(), SystemFileOps()));
    const std::vector<std::uint8_t> good = ReadBytes(path);

    // Without an earlier file a failure leaves no file at all.
    std::filesystem::remove(path);
    FaultyFileOps faulty;
    faulty.failAt = callsOfARun / 2;
    EXPECT_FALSE(WriteMatrixBitmap(modules, 177, 4, path.c_str(), faulty));
    EXPECT_TRUE(folder.Entries().empty());

    // Interrupted and one-byte writes are carried on until the file is whole.
    FaultyFileOps interrupted;
    interrupted.failAt = 1;  // the first write, after the open
    interrupted.failErrno = EINTR;
    ASSERT_TRUE(WriteMatrixBitmap(modules, 177, 4, path.c_str(), interrupted));
    ASSERT_EQ(interrupted.log.at(1), "write");
    EXPECT_EQ(ReadBytes(path), good);
    FaultyFileOps trickle;
    trickle.maxWrite = 1;
    ASSERT_TRUE(WriteMatrixBitmap(modules, 21, 2, path.c_str(), trickle));
    EXPECT_EQ(ReadBytes(path).size(), 526u);
    // Writes cut short inside a row, and rows split between calls, still give the same bytes.
    const std::string whole = folder / "whole.bmp";
    ASSERT_TRUE(WriteMatrixBitmap(modules, 21, 2, whole.c_str(), SystemFileOps()));
    EXPECT_EQ(ReadBytes(path), ReadBytes(whole));
    FaultyFileOps uneven;
    uneven.maxWrite = 777;
    ASSERT_TRUE(WriteMatrixBitmap(modules, 177, 20, path.c_str(), uneven));
    ASSERT_TRUE(WriteMatrixBitmap(modules, 177, 20, whole.c_str(), SystemFileOps()));
    EXPECT_EQ(ReadBytes(path), ReadBytes(whole));
}

TEST(OutputMatrixBitmap, TargetsThatCannotBeReplacedAreLeftAlone) {
    static ModuleMatrix modules{};
    TempFolder folder;
    std::filesystem::create_directory(folder / "a folder");
    WriteBytes(folder / "a folder/inside", BytesOf("x"));
    ASSERT_EQ(mkfifo((folder / "fifo").c_str(), 0644), 0);
    const std::set<std::string> before = folder.Entries();

    for (const std::string& target : {folder / "missing/out.bmp", folder / "a folder",
                                      folder / "a folder/", folder / "fifo", std::string()}) {
        SCOPED_TRACE(target);
        EXPECT_FALSE(WriteMatrixBitmap(modules, 21, 2, target.c_str(), SystemFileOps()));
    }
    EXPECT_EQ(folder.Entries(), before);
    EXPECT_EQ(ReadBytes(folder / "a folder/inside"), BytesOf("x"));
    EXPECT_FALSE(std::filesystem::exists(folder / "missing"));
}

// The folder is writable, so only the file's own mode protects it. Root may
// write any file, so as root the write is tried by an unprivileged child.
TEST(OutputMatrixBitmap, AReadOnlyFileKeepsItsContent) {
    static ModuleMatrix modules{};
    TempFolder folder;
    chmod(folder.path.c_str(), 0777);
    const std::string path = folder / "locked.bmp";
    WriteBytes(path, BytesOf("locked"));
    chmod(path.c_str(), 0444);

    bool written = true;
    if (geteuid() != 0) {
        written = WriteMatrixBitmap(modules, 21, 2, path.c_str(), SystemFileOps());
    } else {
        const pid_t child = fork();
        if (child == 0) {
            const uid_t nobody = 65534;
            const bool dropped = setgid(nobody) == 0 && setuid(nobody) == 0;
            _exit(!dropped ? 2 : WriteMatrixBitmap(modules, 21, 2, path.c_str(), SystemFileOps()));
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_NE(WEXITSTATUS(status), 2) << "could not drop root";
        written = WEXITSTATUS(status) == 1;
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(ReadBytes(path), BytesOf("locked"));
    EXPECT_EQ(folder.Entries(), std::set<std::string>{"locked.bmp"});
}

TEST(OutputMatrixBitmap, ASymbolicLinkKeepsPointingAtTheReplacedFileWithItsMode) {
    static ModuleMatrix modules{};
    TempFolder folder;
    const std::string real = folder / "real.bmp";
    const std::string link = folder / "link.bmp";
    WriteBytes(real, BytesOf("old"));
    chmod(real.c_str(), 0640);
    std::filesystem::create_symlink(real, link);

    ASSERT_TRUE(WriteMatrixBitmap(modules, 21, 1, link.c_str(), SystemFileOps()));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadBytes(real).size(), 178u);
    struct stat info {};
    ASSERT_EQ(stat(real.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(folder.Entries(), (std::set<std::string>{"link.bmp", "real.bmp"}));
}

}  // namespace
