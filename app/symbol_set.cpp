/*
 * Encodes a planned set symbol by symbol and writes each one under a numbered name. WriteSymbolSet
 * cuts the message by the plan's shares, writes the data members, then has the recovery symbols
 * built from the same shares and writes them too. One encoder serves every symbol in turn, so
 * WriteMember copies the finished modules into the SetOutcome before the next encoding.
 */
#include "symbol_set.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <new>

#include "erasure_code.h"
#include "generate_settings.h"
#include "recovery_symbol.h"
#include "symbol_encoder.h"

namespace {

// The format must take exactly one int and give at most 15 characters, or the text is cut short.
std::string NumberedPath(const std::string& outputPath, const char* format, std::int32_t number) {
    const std::size_t slash = outputPath.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    std::size_t dot = outputPath.rfind('.');
    // A dot inside a directory name or at the start of the file name is no extension: "out.d/code"
    // has its dot at 3 and its name at 6, so the number goes at the end, "out.d/code-01".
    if (dot == std::string::npos || dot <= nameStart) {
        dot = outputPath.size();
    }
    char text[16];
    std::snprintf(text, sizeof text, format, static_cast<int>(number));
    return outputPath.substr(0, dot) + text + outputPath.substr(dot);
}

}  // namespace

std::string SetMemberPath(const std::string& outputPath, std::int32_t position) {
    return NumberedPath(outputPath, "-%02d", position + 1);
}

std::string SetRecoveryPath(const std::string& outputPath, std::int32_t row) {
    return NumberedPath(outputPath, "-R%d", row + 1);
}

std::vector<std::vector<std::uint8_t>> RecoverySymbolsOf(const SplitPlan& plan,
                                                         const std::uint8_t* message) {
    if (plan.recovery == 0) {
        return {};  // nor is the message's CRC-32 needed (nor zlib loaded)
    }
    std::vector<std::span<const std::uint8_t>> shares;
    for (std::int32_t position = 0; position < plan.total; ++position) {
        const SymbolShare share = plan.Share(position);
        shares.emplace_back(message + share.offset, share.length);
    }
    RecoveryHeader header;
    header.dataCount = plan.total;
    header.recoveryCount = plan.recovery;
    header.parity = MessageParity(message, plan.length);
    header.messageLength = static_cast<std::uint32_t>(plan.length);
    header.messageCrc = Crc32({message, plan.length});
    // The first share is the longest, so it sets the length of the recovery shares: 10 bytes over
    // 3 members are 4, 3 and 3, and each recovery share is computed for 4.
    const std::size_t shareLength = plan.Share(0).length;
    std::vector<std::vector<std::uint8_t>> symbols;
    for (std::int32_t row = 0; row < plan.recovery; ++row) {
        header.row = row;
        symbols.push_back(
            RecoverySymbolBytes(header, erasure_code::RecoveryShare(shares, row, shareLength)));
    }
    return symbols;
}

SheetSymbol SheetSymbolOf(const SymbolEncoder& encoder) {
    SheetSymbol symbol;
    symbol.side = encoder.symbolSize;
    symbol.modules.resize(static_cast<std::size_t>(symbol.side) * symbol.side);
    for (int y = 0; y < symbol.side; ++y) {
        for (int x = 0; x < symbol.side; ++x) {
            // The encoder indexes by column first, the sheet row by row: with side 21,
            // modules[3][2] lands at 2 * 21 + 3 = 45.
            symbol.modules[static_cast<std::size_t>(y) * symbol.side + x] =
                encoder.modules[x][y] != 0 ? 1 : 0;
        }
    }
    return symbol;
}

namespace {

// Writes the finished symbol of `encoder` as the set's file `path` and keeps it for the sheet;
// false with the outcome's status and cause set when it was not written.
bool WriteMember(const SymbolEncoder& encoder, const std::string& path,
                 const SymbolImageWriter& write, FileOps& fileOps, SetOutcome& outcome) {
    // Added before the write, so after a failed write the last path is the one that failed;
    // symbols grows only on success.
    outcome.paths.push_back(path);
    if (!write(encoder, path.c_str(), fileOps, outcome.cause)) {
        outcome.cause.Record(path, EIO);  // when the writer said nothing
        outcome.status = GenerateStatus::SaveFailed;
        return false;
    }
    outcome.symbols.push_back(SheetSymbolOf(encoder));
    return true;
}

}  // namespace

SetOutcome WriteSymbolSet(const SplitPlan& plan, const std::uint8_t* message, std::int32_t level,
                          std::int32_t maskPattern, const std::string& outputPath,
                          const SymbolImageWriter& write, FileOps& fileOps) {
    SetOutcome outcome;
    // Before any file: without the recovery code's libraries the set is not written at all.
    if (plan.recovery > 0 && !LoadRecoveryLibraries(outcome.cause)) {
        outcome.status = GenerateStatus::SaveFailed;
        return outcome;
    }
    try {
        const std::unique_ptr<SymbolEncoder> encoder(new SymbolEncoder);
        // Taken over the whole message, not per share: every data member carries the same value,
        // by which a reader can tell that symbols belong together.
        const std::int32_t parity = MessageParity(message, plan.length);
        for (std::int32_t position = 0; position < plan.total; ++position) {
            const SymbolShare share = plan.Share(position);
            // The 0 keeps the encoder from growing the version, so all members stay at the plan's.
            if (encoder->EncodeStructuredAppend(
                    level, plan.version, 0, maskPattern, message + share.offset,
                    static_cast<int>(share.length), position, plan.total, parity) == 0) {
                outcome.status =
                    GenerateStatus::CapacityExceeded;  // a plan the encoder does not agree with
                // Members already written are not undone here; the caller drops them by not
                // publishing.
                return outcome;
            }
            if (!WriteMember(*encoder, SetMemberPath(outputPath, position), write, fileOps,
                             outcome)) {
                return outcome;
            }
        }
        const std::vector<std::vector<std::uint8_t>> recovery = RecoverySymbolsOf(plan, message);
        for (std::int32_t row = 0; row < plan.recovery; ++row) {
            const std::vector<std::uint8_t>& bytes = recovery[static_cast<std::size_t>(row)];
            // The data members' version, without growing: the plan left room for the header.
            if (encoder->Encode(level, plan.version, 0, maskPattern, bytes.data(),
                                static_cast<int>(bytes.size())) == 0) {
                outcome.status = GenerateStatus::CapacityExceeded;
                return outcome;
            }
            if (!WriteMember(*encoder, SetRecoveryPath(outputPath, row), write, fileOps, outcome)) {
                return outcome;
            }
            // WriteMember has just added this symbol at the back without marking it; these two
            // fields tell the sheet which recovery symbol it is.
            outcome.symbols.back().recoveryIndex = row;
            outcome.symbols.back().recoveryCount = plan.recovery;
        }
    } catch (const std::bad_alloc&) {
        // The outcome lives outside the try block, so the paths gathered before memory ran out are
        // still returned.
        outcome.cause.Record({}, ENOMEM);
        outcome.status = GenerateStatus::SaveFailed;
        return outcome;
    }
    outcome.status = GenerateStatus::Ok;
    return outcome;
}
