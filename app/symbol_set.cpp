/*
 * Encodes and writes the symbols of a set one after another, stopping at the first failure. One
 * encoder serves them all, so each finished symbol goes to the image writer and is copied out for
 * the sheet before the next is encoded. The parity is computed once over the whole message, while
 * each symbol gets only its own share of the bytes.
 */
#include "symbol_set.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <new>

#include "generate_settings.h"
#include "symbol_encoder.h"

std::string SetMemberPath(const std::string& outputPath, std::int32_t position) {
    const std::size_t slash = outputPath.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    std::size_t dot = outputPath.rfind('.');
    // A dot in a folder name lies before nameStart and one that opens the name lies at it, so both
    // put the number at the end: "/a.b/out" gives "/a.b/out-01".
    if (dot == std::string::npos || dot <= nameStart) {
        dot = outputPath.size();
    }
    char number[16];
    std::snprintf(number, sizeof number, "-%02d", static_cast<int>(position) + 1);
    return outputPath.substr(0, dot) + number + outputPath.substr(dot);
}

SheetSymbol SheetSymbolOf(const SymbolEncoder& encoder) {
    SheetSymbol symbol;
    symbol.side = encoder.symbolSize;
    symbol.modules.resize(static_cast<std::size_t>(symbol.side) * symbol.side);
    for (int y = 0; y < symbol.side; ++y) {
        for (int x = 0; x < symbol.side; ++x) {
            // The encoder is indexed by column first, the sheet's array runs row by row: module
            // (x, y) lands at y * side + x.
            symbol.modules[static_cast<std::size_t>(y) * symbol.side + x] =
                encoder.modules[x][y] != 0 ? 1 : 0;
        }
    }
    return symbol;
}

SetOutcome WriteSymbolSet(const SplitPlan& plan, const std::uint8_t* message, std::int32_t level,
                          std::int32_t maskPattern, const std::string& outputPath,
                          const SymbolImageWriter& write, FileOps& fileOps) {
    SetOutcome outcome;
    try {
        const std::unique_ptr<SymbolEncoder> encoder(new SymbolEncoder);
        const std::int32_t parity = MessageParity(message, plan.length);
        for (std::int32_t position = 0; position < plan.total; ++position) {
            const SymbolShare share = plan.Share(position);
            if (encoder->EncodeStructuredAppend(
                    level, plan.version, 0, maskPattern, message + share.offset,
                    static_cast<int>(share.length), position, plan.total, parity) == 0) {
                outcome.status = CapacityExceeded;  // a plan the encoder does not agree with
                return outcome;
            }
            // Added before the write, so on a failed write the last path is the file that could
            // not be written.
            outcome.paths.push_back(SetMemberPath(outputPath, position));
            if (!write(*encoder, outcome.paths.back().c_str(), fileOps)) {
                outcome.cause.Record(outcome.paths.back(), errno != 0 ? errno : EIO);
                outcome.status = SaveFailed;
                return outcome;
            }
            outcome.symbols.push_back(SheetSymbolOf(*encoder));
        }
    } catch (const std::bad_alloc&) {
        outcome.cause.Record({}, ENOMEM);
        outcome.status = SaveFailed;
        return outcome;
    }
    outcome.status = Ok;
    return outcome;
}
