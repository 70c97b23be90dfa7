// The QR Code symbol encoder (model 2, versions 1 to 40, levels L/M/Q/H).
//
// One SymbolEncoder record holds every buffer that one symbol needs, each
// sized for version 40, so encoding allocates nothing and cannot throw.
// The stream is a single 8-bit byte segment holding the input bytes unchanged,
// preceded only in a symbol of a structured-append set by that set's header;
// the mask is prescribed (0 to 7) or chosen by penalty score.
#pragma once

#include <cstdint>

#include "matrix_routes.h"
#include "module_matrix.h"
#include "packed_lines.h"
#include "version_table.h"

class SymbolEncoder {
  public:
    // --- settings and results of one run ---
    std::int32_t level;        // ErrorCorrectionLevel, 0 to 3 (L, M, Q, H)
    std::int32_t version;      // version chosen, 1 to 40
    std::int32_t maskPattern;  // -1 = choose automatically; after Encode the mask applied, 0 to 7
    std::int32_t symbolSize;   // modules per side, 4 * version + 17 (21 to 177)

    // The symbol, indexed modules[x][y]: x the column (0 = left edge), y the
    // row (0 = top edge); only indices below symbolSize are used. While the
    // matrix is built each byte holds ModuleFlag bits; after Encode each used
    // byte is 1 (dark) or 0 (light).
    ModuleMatrix modules;

    // --- the data bit stream (most significant bit of each byte first) ---
    std::int32_t bitCount;             // bits written, or -1 once a write did not fit
    std::uint8_t dataCodewords[2956];  // data capacity of version 40 at level L

    // --- the final interleaved codeword sequence ---
    std::int32_t totalCodewords;   // codewords of the chosen version
    std::uint8_t codewords[3706];  // totalCodewords of version 40
    // One block at a time: 123 data codewords at most, plus the zero the division shifts in.
    std::uint8_t eccWork[124];

    // Encodes `length` bytes at `data` (length <= 0: a NUL-terminated string).
    // requestedVersion 0 = smallest that fits, 1 to 40 = at least this one;
    // autoExtend nonzero lets the encoder go above requestedVersion.
    // maskPattern -1 = automatic, 0 to 7 = prescribed. Returns 1 on success,
    // 0 when the input is empty or does not fit the versions allowed.
    // A level outside 0 to 3, a requestedVersion outside 0 to 40, a maskPattern
    // outside -1 to 7 or a null `data` also return 0, before any table is read.
    int Encode(int level, int requestedVersion, int autoExtend, int maskPattern,
               const std::uint8_t* data, int length);

    // Encodes one symbol of a structured-append set: the 20-bit header (mode 0011, `position`
    // 0 to total - 1, `total` - 1 for a set of 1 to 16 symbols, `parity` 0 to 255, the XOR of
    // every byte of the whole message) before the byte segment of this symbol's `length`
    // (at least 1) bytes. The other arguments and the result are Encode's; the version search
    // counts the header's bits. Values outside these ranges return 0 before any table is read.
    int EncodeStructuredAppend(int level, int requestedVersion, int autoExtend, int maskPattern,
                               const std::uint8_t* data, int length, int position, int total,
                               int parity);

    // Returns the smallest version, from the group of requestedVersion up,
    // whose capacity at `level` holds the data, or 0. Leaves the bit stream of
    // that version's group in bitCount and dataCodewords.
    int FindVersion(int requestedVersion, const std::uint8_t* data, int length);

    // Writes the byte segment (mode 0100, count, bytes) for one VersionGroup.
    // Returns 1 when it fit into dataCodewords, 0 otherwise (bitCount is -1).
    int EncodeSegments(const std::uint8_t* data, int length, int versionGroup);

    // Appends the low `count` bits (1 to 16) of `value` at bit `position`.
    // Returns the new position, or -1 when position is -1 or the bits do not fit.
    int AppendBits(int position, int value, int count);

    // Splits dataCodewords into Reed-Solomon blocks, computes their error
    // correction and interleaves everything into codewords.
    void AddErrorCorrection();

    // In place: buffer[0..d-1] data codewords, zeros up to max(d, e) inclusive.
    // On return buffer[0..e-1] holds the e EC codewords in transmission order.
    void ComputeEcc(std::uint8_t* buffer, int d, int e);

    // Builds the finished 0/1 module matrix from codewords.
    void BuildMatrix();
    void PlaceFunctionPatterns();
    void PlaceFinderPattern(int x, int y);     // top-left module at (x, y)
    void PlaceAlignmentPattern(int x, int y);  // centred on (x, y); skipped on a function module
    void PlaceVersionInfo();                   // versions 7 and above only
    void PlaceCodewords();

    // Recomputes MaskedBit of every non-function module for mask 0 to 7.
    void ApplyMask(int mask);
    // Penalty score of the matrix as it stands (the encoder's own rules).
    int ScorePenalty() const;
    // Writes both copies of the format information for `mask` and the dark module.
    void PlaceFormatInfo(int mask);

  private:
    // Encode's steps for a stream that starts with `appendHeader` (StructuredAppendHeader's
    // 16 bits after the mode indicator) or, when it is StructuredAppend::noHeader, with the byte
    // segment.
    int EncodeStream(int requestedVersion, int autoExtend, const std::uint8_t* data, int length,
                     int appendHeader);
    int FindVersionAfterHeader(int requestedVersion, const std::uint8_t* data, int length,
                               int appendHeader);
    int EncodeSegmentsAfterHeader(const std::uint8_t* data, int length, int versionGroup,
                                  int appendHeader);

    // BuildMatrix's route through the mask choice, equal to ApplyMask and ScorePenalty for
    // each mask in turn on the matrix as PlaceCodewords leaves it (function modules 0x30 or
    // 0x20, data modules 0x02 or 0x00), but on packed lines: modules stays unchanged.
    void ScoreAllMasks(int scores[8]);
    // Its part from the packed lines on: baseColumns and freeColumns filled.
    void ScorePackedMasks(int scores[8]);
    void ScoreSmallSymbolMasks(int scores[8]);  // its part for sides below 32
    int ChooseMask();  // the mask with the lowest score, the lowest number among equals
    static int LowestScoring(const int scores[8]);
    // BuildMatrix on packed columns (matrix_routes.h): the module bytes are written once, when
    // the symbol is finished.
    void BuildPackedMatrix();
    // ApplyMask(mask) followed by the reduction of every module to 1 (dark) or 0, in one pass.
    void FinishMatrix(int mask);

    // Scratch of the mask choice: what no mask changes (the colour of function modules and
    // the data bits, as columns and as rows; the modules a mask may invert, the same along
    // rows and columns), and the masked symbol being scored. Small symbols keep their merged
    // lines (see MergeSmallSymbol) in the row arrays, larger ones their lines side by side.
    PackedLines baseColumns;
    PackedLines freeColumns;
    PackedLines baseRows;
    PackedLines freeRows;
    SideBySideLines baseLines;
    SideBySideLines maskedLines;

    // The codeword bits as module bytes (DataBit or 0) in the order placement takes them, and
    // eight 0x00 for the remainder modules: for the modules that placement fills one by one.
    std::uint8_t placementBits[8 * 3706 + 8];
    // The packed route's copies of codewords, as they are and with the bits of each byte
    // reversed, zero-padded (matrix_routes.h).
    std::uint8_t streamForward[streamBytes];
    std::uint8_t streamReversed[streamBytes];

    // The side of the square of modules that may hold anything but 0: a small symbol encoded
    // after another small one then clears no more than the earlier one wrote, not the whole
    // matrix. The one field that creation sets (all of the matrix may hold anything); a value
    // outside 0 to 177 counts as 177.
    std::int32_t modulesDirtySide = maxSymbolSize;
    int DirtySide() const {
        return modulesDirtySide >= 0 && modulesDirtySide <= maxSymbolSize ? modulesDirtySide
                                                                          : maxSymbolSize;
    }

    friend class SymbolEncoderProbe;  // the tests' view of the mask choice
};
