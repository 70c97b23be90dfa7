// Joining a set's symbols: any order, repeated scans, and each way a set can be wrong named by
// its image or its missing position.
#include "set_assembly.h"
#include "restored_name.h"

#include <gtest/gtest.h>

#include "japanese_messages.h"

namespace {

// Positions count from 0 here but from 1 in the messages, so index 1 with size 3 is reported as "2
// of 3" or "2 / 3". The id is the set's parity written as decimal text.
SetPiece Piece(const std::string& image, int index, int size, const std::string& id,
               const std::string& bytes) {
    return {image, index, size, id, std::vector<std::uint8_t>(bytes.begin(), bytes.end())};
}

// The XOR of "abcdefg": 0x60.
const std::string parity = "96";

// The pieces arrive as positions 2, 0, 1 and 0 again. The second copy of position 0 holds the same
// bytes, so it must neither count as a conflict nor put "abc" into the message twice.
TEST(SetAssembly, JoinsInPositionOrderWhateverTheOrderFound) {
    const AssembledSet set =
        AssembleSet({Piece("c.png", 2, 3, parity, "g"), Piece("a.png", 0, 3, parity, "abc"),
                     Piece("b.png", 1, 3, parity, "def"),
                     Piece("a2.png", 0, 3, parity, "abc")});  // scanned twice
    ASSERT_TRUE(set.complete);
    EXPECT_TRUE(set.problems.empty());
    EXPECT_EQ(std::string(set.message.begin(), set.message.end()), "abcdefg");
    EXPECT_EQ(set.total, 3);
    // Position decides the first image, not the order of the list: c.png is passed first. Of the
    // two images of position 0, the one found earlier gives the name.
    EXPECT_EQ(set.firstImage, "a.png");
}

TEST(SetAssembly, NamesEveryProblem) {
    // The expected texts are Japanese, so this is constructed before the first AssembleSet call
    // and stays in scope until the loop ends.
    const JapaneseMessages japanese;
    const struct {
        const char* what;
        std::vector<SetPiece> pieces;
        // Compared as a whole vector, so order counts too: a stray symbol is named before the
        // missing positions. In the case with "dEf", E (0x45) for e (0x65) flips bit 0x20, turning
        // the XOR from 0x60 into 0x40, hence the parity 64 in the text.
        std::vector<std::string> problems;
    } cases[] = {
        {"one missing",
         {Piece("a", 0, 3, parity, "abc"), Piece("c", 2, 3, parity, "g")},
         {"2 of 3 missing"}},
        {"all but one missing",
         {Piece("b", 1, 3, parity, "def")},
         {"1 of 3 missing", "3 of 3 missing"}},
        {"a symbol of another set beside an incomplete one",
         {Piece("a", 0, 3, parity, "abc"), Piece("b", 1, 3, parity, "def"),
          Piece("x", 1, 3, "7", "zzz")},
         {"x: 別の組のＱＲコードです (2 / 3、3 枚組、パリティ 7。復元する組は 3 枚組、パリティ "
          "96)",
          "3 of 3 missing"}},
        {"two complete sets",
         {Piece("a", 0, 3, parity, "abc"), Piece("b", 1, 3, parity, "def"),
          Piece("c", 2, 3, parity, "g"), Piece("y", 0, 1, "120", "x")},
         {"完全な組が 2 つあります (3 枚組、パリティ 96: a, b, c; 1 枚組、パリティ 120: y)。"
          "どの組を復元するか決まらないので、組ごとに分けて復元してください"}},
        {"the same position with other bytes",
         {Piece("a", 0, 3, parity, "abc"), Piece("b", 1, 3, parity, "def"),
          Piece("b2", 1, 3, parity, "dEf"), Piece("c", 2, 3, parity, "g")},
         {"b2: 2 / 3 が b のものと内容が違います"}},
        {"complete, but the bytes do not give the parity",
         {Piece("a", 0, 3, parity, "abc"), Piece("b", 1, 3, parity, "dEf"),
          Piece("c", 2, 3, parity, "g")},
         {"組のパリティ 96 が、つないだバイト列のパリティ 64 と一致しません (位置と総数が揃って"
          "いれば --ignore-parity で連結します)"}},
        {"nothing of a set", {}, {"連結されたＱＲコードがありません"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const AssembledSet set = AssembleSet(c.pieces);
        EXPECT_FALSE(set.complete);
        // Holds even where all positions are present and only the parity differs: a refused set
        // gives back no partial bytes.
        EXPECT_TRUE(set.message.empty());
        EXPECT_EQ(set.problems, c.problems);
    }
}

// Beside one complete set, symbols of other sets are named as warnings and the set is joined;
// a wrong parity is passed over only when asked, and said.
TEST(SetAssembly, StraysBesideACompleteSetAndAWrongParityAreWarnings) {
    const JapaneseMessages japanese;
    const struct {
        const char* what;
        std::vector<SetPiece> pieces;
        // Set only for the last case, where the mismatch that is a problem by default becomes a
        // warning and the bytes are joined as they are, "dEf" included.
        bool ignoreParity;
        std::string message;
        // Size separates sets as well as parity: the y symbols share parity 96 but belong to a set
        // of 5. They hold 4 positions against 3, yet the complete set of 3 is the one joined, and
        // each y symbol gets its own warning.
        std::vector<std::string> warnings;
    } cases[] = {
        {"a stray by its parity",
         {Piece("x", 1, 3, "7", "zzz"), Piece("a", 0, 3, parity, "abc"),
          Piece("b", 1, 3, parity, "def"), Piece("c", 2, 3, parity, "g")},
         false,
         "abcdefg",
         {"x: 別の組のＱＲコードです (2 / 3、3 枚組、パリティ 7。復元する組は 3 枚組、パリティ "
          "96)"}},
        {"a stray by its size, of a larger but incomplete set",
         {Piece("a", 0, 3, parity, "abc"), Piece("b", 1, 3, parity, "def"),
          Piece("c", 2, 3, parity, "g"), Piece("y", 0, 5, parity, "abc"),
          Piece("y", 1, 5, parity, "abc"), Piece("y", 2, 5, parity, "abc"),
          Piece("y", 3, 5, parity, "abc")},
         false,
         "abcdefg",
         {"y: 別の組のＱＲコードです (1 / 5、5 枚組、パリティ 96。復元する組は 3 枚組、パリティ "
          "96)",
          "y: 別の組のＱＲコードです (2 / 5、5 枚組、パリティ 96。復元する組は 3 枚組、パリティ "
          "96)",
          "y: 別の組のＱＲコードです (3 / 5、5 枚組、パリティ 96。復元する組は 3 枚組、パリティ "
          "96)",
          "y: 別の組のＱＲコードです (4 / 5、5 枚組、パリティ 96。復元する組は 3 枚組、パリティ "
          "96)"}},
        {"a wrong parity, passed over",
         {Piece("a", 0, 3, parity, "abc"), Piece("b", 1, 3, parity, "dEf"),
          Piece("c", 2, 3, parity, "g")},
         true,
         "abcdEfg",
         {"組のパリティ 96 が、つないだバイト列のパリティ 64 と一致しません。--ignore-parity "
          "により位置の順に連結しました"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const AssembledSet set = AssembleSet(c.pieces, c.ignoreParity);
        ASSERT_TRUE(set.complete);
        EXPECT_TRUE(set.problems.empty());
        EXPECT_EQ(std::string(set.message.begin(), set.message.end()), c.message);
        EXPECT_EQ(set.warnings, c.warnings);
    }
    // A missing position is never passed over.
    EXPECT_FALSE(AssembleSet({Piece("a", 0, 3, parity, "abc"), Piece("c", 2, 3, parity, "g")}, true)
                     .complete);
}

// A name comes back only when "_QRCODE-" and a two-digit number stand before the extension; the
// directory is dropped. One digit, as in "x_QRCODE-1.bmp", gives an empty name.
TEST(SetAssembly, NameFromTheFirstSymbolsImage) {
    const struct {
        const char* image;
        const char* name;
    } cases[] = {
        {"report.pdf_QRCODE-01.bmp", "report.pdf"},
        {"/scans/report.pdf_QRCODE-07.png", "report.pdf"},
        {"report.pdf_QRCODE.bmp", ""},  // no set's number
        {"scan-01.png", ""},            // no set's default name
        {"page-1.png", ""},
        {"x_QRCODE-1.bmp", ""},
        {"-01.png", ""},
    };
    for (const auto& c : cases) {
        // The image is printed on failure because this loop sets no trace to tell the rows apart.
        EXPECT_EQ(NameFromSetImageName(c.image), c.name) << c.image;
    }
}

}  // namespace
