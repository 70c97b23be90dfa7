// Fuzzes SymbolEncoder::Encode, and EncodeStructuredAppend for one symbol of a
// set, with the level, requested version, autoExtend, mask, the set's fields
// and the data all taken from the input.
//
// Input: byte 0 level (low 2 bits), autoExtend (bit 2), length given as 0 or
// -1 with a NUL-terminated copy (bits 3 and 4), a symbol of a set (bit 5);
// byte 1 requested version (mod 41); byte 2 mask (mod 9, minus 1); byte 3 =
// 0xFD, 0xFE or 0xFF puts the level, the version or the mask out of range,
// 0xFC the set's position, total or parity; for a set, the next two bytes give
// the total (1 + low 4 bits), the position (high 4 bits, mod the total) and
// the parity; the rest is the data.
//
// Checked: the encoder succeeds exactly when the capacity figures say the data
// (after the set's 20 header bits) fits the versions allowed, with the
// smallest such version; every used module is 0 or 1, nothing else in the
// matrix and nothing around the record is touched; the mask is the one asked
// for; and a sample of the symbols decodes with zxing-cpp, an independent
// reader, to the same bytes, and a set's symbol to its position, total and
// parity.
#include <ZXing/ReadBarcode.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "capacity_oracle.h"
#include "symbol_encoder.h"

namespace {

constexpr std::uint8_t guardByte = 0x5A;

// The record with guard bytes on both sides, so that a write just past it shows.
struct GuardedEncoder {
    std::uint8_t before[64];
    SymbolEncoder encoder;
    std::uint8_t after[64];
};

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "encoder invariant broken: %s\n", what);
    std::abort();
}

std::uint32_t Hash(const std::uint8_t* data, std::size_t size) {
    std::uint32_t h = 2166136261u;
    for (std::size_t i = 0; i < size; ++i) {
        h = (h ^ data[i]) * 16777619u;
    }
    return h;
}

// The structured-append fields zxing-cpp must read: -1, -1 and "" outside a set.
struct SetFields {
    int position = -1;
    int total = -1;
    int parity = -1;
};

bool DecodesAtScale(const SymbolEncoder& encoder, int scale, const std::uint8_t* data,
                    std::size_t length, const SetFields& set) {
    constexpr int quiet = 4;
    const int side = (encoder.symbolSize + 2 * quiet) * scale;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(side) * side, 255);
    for (int x = 0; x < encoder.symbolSize; ++x) {
        for (int y = 0; y < encoder.symbolSize; ++y) {
            if (encoder.modules[x][y] == 0) {
                continue;
            }
            for (int dy = 0; dy < scale; ++dy) {
                for (int dx = 0; dx < scale; ++dx) {
                    const int px = (x + quiet) * scale + dx, py = (y + quiet) * scale + dy;
                    pixels[static_cast<std::size_t>(py) * side + px] = 0;
                }
            }
        }
    }
    const ZXing::ImageView view(pixels.data(), side, side, ZXing::ImageFormat::Lum);
    const ZXing::Result result =
        ZXing::ReadBarcode(view, ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode));
    if (!result.isValid()) {
        return false;
    }
    const auto& bytes = result.bytes();
    if (bytes.size() != length || !std::equal(bytes.begin(), bytes.end(), data)) {
        return false;
    }
    if (result.sequenceIndex() != set.position || result.sequenceSize() != set.total ||
        result.sequenceId() != (set.parity < 0 ? std::string() : std::to_string(set.parity))) {
        Fail("zxing-cpp reads other structured-append fields");
    }
    return true;
}

// zxing-cpp's detector misses some large symbols at one scale and finds them
// at another, so a symbol counts as unreadable only when no scale reads it.
bool DecodesTo(const SymbolEncoder& encoder, const std::uint8_t* data, std::size_t length,
               const SetFields& set) {
    for (const int scale : {3, 1, 4}) {
        if (DecodesAtScale(encoder, scale, data, length, set)) {
            return true;
        }
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size) {
    if (size < 4) {
        return 0;
    }
    int level = input[0] & 3;
    const bool autoExtend = (input[0] & 4) != 0;
    const bool nulTerminated = (input[0] & 8) != 0;
    const int lengthArgument = (input[0] & 16) != 0 ? -1 : 0;
    int requestedVersion = input[1] % 41;
    int mask = input[2] % 9 - 1;
    const bool ofASet = (input[0] & 32) != 0 && size >= 6;
    SetFields set;
    std::size_t dataStart = 4;
    if (ofASet) {
        set.total = 1 + (input[4] & 15);
        set.position = (input[4] >> 4) % set.total;
        set.parity = input[5];
        dataStart = 6;
    }
    bool outOfRange = true;
    switch (input[3]) {
        case 0xFC:
            if (!ofASet) {
                outOfRange = false;
            } else if (input[5] % 3 == 0) {
                set.position = input[4] & 1 ? -1 : set.total + (input[4] >> 4) % 3;
            } else if (input[5] % 3 == 1) {
                set.total = input[4] & 1 ? 0 : 17 + (input[4] >> 4);
            } else {
                set.parity = input[4] & 1 ? -1 : 256 + input[4];
            }
            break;
        case 0xFD:
            level = input[1] & 1 ? -1 - input[2] % 4 : 4 + input[2] % 4;
            break;
        case 0xFE:
            requestedVersion = input[2] & 1 ? -1 - input[1] : 41 + input[1];
            break;
        case 0xFF:
            mask = input[1] & 1 ? -2 - input[2] % 4 : 8 + input[2] % 4;
            break;
        default:
            outOfRange = false;
    }

    // The data, NUL-terminated when its length is left to the encoder.
    std::vector<std::uint8_t> data(input + dataStart, input + size);
    std::size_t length = data.size();
    if (nulTerminated) {
        length = std::find(data.begin(), data.end(), 0) - data.begin();
        data.push_back(0);
    }
    // A symbol of a set is given its length; it takes no NUL-terminated string.
    const std::int64_t expectedLength =
        ofASet && nulTerminated ? lengthArgument : static_cast<std::int64_t>(length);
    const int expectedVersion =
        outOfRange ? 0
                   : oracle::ExpectedVersion(expectedLength, level, requestedVersion, autoExtend,
                                             ofASet ? 20 : 0);

    auto guarded = std::make_unique<GuardedEncoder>();
    std::memset(guarded->before, guardByte, sizeof guarded->before);
    std::memset(guarded->after, guardByte, sizeof guarded->after);
    // Junk in every field shows a stage that reads what it did not set.
    std::memset(static_cast<void*>(&guarded->encoder), 0xA5, sizeof(SymbolEncoder));
    SymbolEncoder& encoder = guarded->encoder;

    const int lengthGiven = nulTerminated ? lengthArgument : static_cast<int>(data.size());
    const int result = ofASet ? encoder.EncodeStructuredAppend(
                                    level, requestedVersion, autoExtend ? 1 : 0, mask, data.data(),
                                    lengthGiven, set.position, set.total, set.parity)
                              : encoder.Encode(level, requestedVersion, autoExtend ? 1 : 0, mask,
                                               data.data(), lengthGiven);

    for (std::size_t i = 0; i < sizeof guarded->before; ++i) {
        if (guarded->before[i] != guardByte || guarded->after[i] != guardByte) {
            Fail("a byte outside the record changed");
        }
    }
    if (result != (expectedVersion != 0 ? 1 : 0)) {
        Fail(result != 0 ? "Encode succeeded for data that fits no allowed version"
                         : "Encode failed for data that fits an allowed version");
    }
    if (result == 0) {
        return 0;
    }
    if (encoder.version != expectedVersion) {
        Fail("the version chosen is not the smallest allowed one");
    }
    if (encoder.symbolSize != 4 * expectedVersion + 17) {
        Fail("symbolSize does not match the version");
    }
    if (mask >= 0 ? encoder.maskPattern != mask
                  : encoder.maskPattern < 0 || encoder.maskPattern > 7) {
        Fail("maskPattern is not the mask applied");
    }
    for (int x = 0; x < 177; ++x) {
        for (int y = 0; y < 177; ++y) {
            const std::uint8_t module = encoder.modules[x][y];
            const bool used = x < encoder.symbolSize && y < encoder.symbolSize;
            if (used ? module > 1 : module != 0) {
                Fail(used ? "a module is neither 0 nor 1" : "a module beyond symbolSize is set");
            }
        }
    }
    // Decoding costs far more than encoding: one symbol in 16, chosen by the
    // input itself so that a saved input reproduces the same check.
    if (Hash(input, size) % 16 == 0 && !DecodesTo(encoder, data.data(), length, set)) {
        Fail("zxing-cpp does not read the data back from the symbol");
    }
    return 0;
}
