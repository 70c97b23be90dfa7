// Writing a set: the members' names, and all files of a set in place or none of them.
#include "symbol_set.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "atomic_file_writer.h"
#include "bitmap_layout.h"
#include "deferred_renames.h"
#include "file_test_support.h"
#include "generate_settings.h"
#include "matrix_bitmap.h"
#include "symbol_encoder.h"

namespace {

TEST(SymbolSet, MemberNamesNumberTheStem) {
    const struct {
        const char* output;
        int position;
        const char* member;
    } cases[] = {
        {"report.pdf_QRCODE.bmp", 0, "report.pdf_QRCODE-01.bmp"},
        {"report.pdf_QRCODE.png", 15, "report.pdf_QRCODE-16.png"},
        {"/data/v1.2/out", 6, "/data/v1.2/out-07"},
        {"out", 1, "out-02"},
        {".hidden", 0, ".hidden-01"},
        {"dir/.hidden.svg", 2, "dir/.hidden-03.svg"},
        {"a.tar.gz", 0, "a.tar-01.gz"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SetMemberPath(c.output, c.position), c.member) << c.output;
    }
}

bool WriteBmp(const SymbolEncoder& symbol, const char* path, FileOps& fileOps,
              FailureCause& cause) {
    return WriteMatrixBitmap(symbol.modules, symbol.symbolSize, 1, path, fileOps, &cause);
}

// A set of 7 at level H, written over an older set of the same names.
struct SetFixture {
    TempFolder folder;
    std::vector<std::uint8_t> message = SeededBytes(7 * 1200, 7);
    SplitPlan plan = PlanSplit(message.size(), 3, 0);
    std::string output = folder / "m.bin_QRCODE.bmp";

    void WriteOldSet() {
        for (int position = 0; position < plan.total; ++position) {
            WriteBytes(SetMemberPath(output, position), BytesOf("old"));
        }
    }
    bool AllOld() const {
        for (int position = 0; position < plan.total; ++position) {
            if (ReadBytes(SetMemberPath(output, position)) != BytesOf("old")) {
                return false;
            }
        }
        return true;
    }
};

TEST(SymbolSet, FilesAppearOnlyWhenPublished) {
    SetFixture f;
    ASSERT_EQ(f.plan.total, 7);
    f.WriteOldSet();
    const auto before = f.folder.Entries();
    DeferredRenames renames;
    const SetOutcome outcome =
        WriteSymbolSet(f.plan, f.message.data(), 3, -1, f.output, WriteBmp, renames);
    ASSERT_EQ(outcome.status, GenerateStatus::Ok);
    ASSERT_EQ(outcome.paths.size(), 7u);
    ASSERT_EQ(outcome.symbols.size(), 7u);
    EXPECT_TRUE(f.AllOld());  // complete but hidden until published
    // Private until each takes its name, whatever mode it will have there.
    for (const std::string& name : f.folder.Entries()) {
        struct stat info {};
        ASSERT_EQ(lstat((f.folder / name).c_str(), &info), 0);
        if (name.front() == '.') {
            EXPECT_EQ(info.st_mode & 07777, 0600u) << name;
        }
    }
    ASSERT_TRUE(renames.Publish());
    EXPECT_EQ(f.folder.Entries(), before);  // the same names, no hidden file left
    for (const auto& path : outcome.paths) {
        struct stat info {};
        ASSERT_EQ(stat(path.c_str(), &info), 0);
        EXPECT_NE(info.st_mode & 0777, 0600u) << path << " took the older file's mode";
    }
    EXPECT_EQ(f.plan.version, 39);  // 1,200 bytes each
    for (const auto& path : outcome.paths) {
        EXPECT_EQ(ReadBytes(path).size(), GeometryFor(4 * 39 + 17, 1).fileBytes);
    }
}

TEST(SymbolSet, AFailureAnywhereLeavesTheOldSetAsItWas) {
    SetFixture f;
    f.WriteOldSet();
    const auto before = f.folder.Entries();
    // Each file call of the set's writing in turn; the renames are never published.
    for (int failAt = 0; failAt < 40; ++failAt) {
        SCOPED_TRACE(failAt);
        FaultyFileOps faulty;
        faulty.failAt = failAt;
        {
            DeferredRenames renames(faulty);
            const SetOutcome outcome =
                WriteSymbolSet(f.plan, f.message.data(), 3, -1, f.output, WriteBmp, renames);
            if (outcome.status == GenerateStatus::Ok) {
                continue;  // the failing call came after the set: renames are never published
            }
            EXPECT_EQ(outcome.status, GenerateStatus::SaveFailed);
        }
        EXPECT_TRUE(f.AllOld());
        EXPECT_EQ(f.folder.Entries(), before);
    }
}

// A sheet named like one of the symbols' files must not replace it: the group refuses a second
// file under one name, and nothing is written.
TEST(SymbolSet, TwoFilesOfOneGroupUnderOneNameAreRefused) {
    SetFixture f;
    DeferredRenames renames;
    const SetOutcome outcome =
        WriteSymbolSet(f.plan, f.message.data(), 3, -1, f.output, WriteBmp, renames);
    ASSERT_EQ(outcome.status, GenerateStatus::Ok);
    AtomicFileWriter sheet(renames);
    ASSERT_TRUE(sheet.Begin(outcome.paths[2].c_str()));
    ASSERT_TRUE(sheet.Write("sheet", 5));
    EXPECT_FALSE(sheet.Commit());
    EXPECT_EQ(errno, EEXIST);
    renames.Discard();
    EXPECT_TRUE(f.folder.Entries().empty());
}

// The renames themselves come one after another: when one fails, the members renamed before it
// get their older files back, and no hidden file is left behind. A second name that cannot be
// made for an older file stops the set before any rename.
TEST(SymbolSet, APublishFailingMidwayPutsTheOlderSetBack) {
    for (const bool atARename : {true, false}) {
        SCOPED_TRACE(atARename ? "the third rename fails" : "the third second name fails");
        SetFixture f;
        f.WriteOldSet();
        const auto before = f.folder.Entries();
        FaultyFileOps faulty;
        DeferredRenames renames(faulty);
        ASSERT_EQ(
            WriteSymbolSet(f.plan, f.message.data(), 3, -1, f.output, WriteBmp, renames).status,
            GenerateStatus::Ok);
        // Each older member first gets its second name, then the renames follow.
        faulty.failAt = faulty.calls + (atARename ? f.plan.total : 0) + 2;
        EXPECT_FALSE(renames.Publish());
        EXPECT_EQ(renames.ChangedAfterFailure(), 0u);
        EXPECT_EQ(renames.Failure().error, EIO);
        EXPECT_EQ(f.folder.Entries(), before);
        for (int position = 0; position < f.plan.total; ++position) {
            EXPECT_EQ(ReadBytes(SetMemberPath(f.output, position)), BytesOf("old")) << position;
        }
    }
}

}  // namespace
