#include "split_command.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <new>

#include "deferred_renames.h"
#include "generate_command.h"
#include "generate_settings.h"
#include "symbol_encoder.h"

namespace {

// The ordinary symbol of a message that one symbol holds, exactly as without splitting.
SetOutcome WriteSingleSymbol(const std::vector<std::uint8_t>& message, const SplitRequest& request,
                             FileOps& fileOps, std::int32_t& version) {
    SetOutcome outcome;
    const std::unique_ptr<SymbolEncoder> encoder(new SymbolEncoder);
    if (encoder->Encode(request.level, request.minVersion, 1, request.maskPattern, message.data(),
                        static_cast<int>(message.size())) == 0) {
        outcome.status = CapacityExceeded;
        return outcome;
    }
    version = encoder->version;
    outcome.paths.push_back(request.outputPath);
    if (!request.writeImage(*encoder, request.outputPath.c_str(), fileOps)) {
        outcome.cause.Record(request.outputPath, errno != 0 ? errno : EIO);
        outcome.status = SaveFailed;
        return outcome;
    }
    outcome.symbols.push_back(SheetSymbolOf(*encoder));
    outcome.status = Ok;
    return outcome;
}

// Digits in groups of three, as the sheet shows sizes: 47,216.
std::string Grouped(std::uint64_t value) {
    const std::string digits = std::to_string(value);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            grouped += ',';
        }
        grouped += digits[i];
    }
    return grouped;
}

}  // namespace

std::string SheetHeading(const SplitRequest& request, std::size_t messageSize, std::int32_t total,
                         std::int32_t version, std::int32_t recovery) {
    std::string heading = request.fileName + " — " + Grouped(request.fileSize) + " バイト";
    if (request.packed) {
        heading += " (LZH 書庫 " + Grouped(messageSize) + " バイト)";
    }
    char tail[128];
    if (recovery > 0) {
        std::snprintf(tail, sizeof tail, "、%d 枚 + 回復用 %d 枚 (レベル %c, %d 型)", total,
                      recovery, levelLetters[request.level], version);
    } else {
        std::snprintf(tail, sizeof tail, "、%d 枚 (レベル %c, %d 型)", total,
                      levelLetters[request.level], version);
    }
    return heading + tail;
}

std::string SheetRestoreLine(std::int32_t total, std::int32_t recovery) {
    if (recovery > 0) {
        return "復元: vantrel-cli --restore 画像...   "
               "(この紙のスキャンか写真、または各シンボルの画像。"
               "全 " +
               std::to_string(total + recovery) + " 枚のうち " + std::to_string(total) +
               " 枚以上を順不同で)";
    }
    if (total == 1) {
        return "復元: vantrel-cli --restore 画像   (この紙のスキャンか写真から)";
    }
    return "復元: vantrel-cli --restore 画像...   (この紙のスキャンか写真、または各シンボルの画像。"
           "全 " +
           std::to_string(total) + " 枚を順不同で)";
}

SplitOutcome RunSplitCommand(const std::vector<std::uint8_t>& message, const SplitRequest& request,
                             FileOps& fileOps) {
    SplitOutcome outcome;
    if (message.empty() || message.size() > LargestSetInput(request.level, request.limits)) {
        outcome.status = CapacityExceeded;
        return outcome;
    }
    try {
        const SplitPlan plan =
            PlanSplit(message.size(), request.level, request.minVersion, request.limits);
        if (plan.status != Ok) {
            outcome.status = plan.status;
            return outcome;
        }
        // Held back until the last file is complete; dropped unpublished on every failure.
        DeferredRenames renames(fileOps);
        for (const FileIdentity& input : request.inputs) {
            renames.Protect(input.device, input.inode);
        }
        std::int32_t version = plan.version;
        SetOutcome set = plan.Ordinary() ? WriteSingleSymbol(message, request, renames, version)
                                         : WriteSymbolSet(plan, message.data(), request.level,
                                                          request.maskPattern, request.outputPath,
                                                          request.writeImage, renames);
        outcome.files = set.paths;
        outcome.total = plan.total;
        outcome.recovery = plan.recovery;
        outcome.version = version;
        if (set.status != Ok) {
            outcome.status = set.status;
            outcome.cause = set.cause;
            return outcome;
        }
        if (!request.sheetPath.empty()) {
            errno = 0;
            const SheetResult sheet = WriteSheet(
                request.sheetPath, request.sheetFormat, request.paper,
                SheetHeading(request, message.size(), plan.total, version, plan.recovery),
                SheetRestoreLine(plan.total, plan.recovery), set.symbols, renames, outcome.files);
            if (sheet != SheetResult::Written) {
                // The sheet's writer keeps no cause: its errno, read before any other call, and
                // the page file it was writing (the sheet's name when none was begun).
                const int error = errno != 0 ? errno : EIO;
                outcome.cause.Record(outcome.files.size() > set.paths.size() ? outcome.files.back()
                                                                             : request.sheetPath,
                                     error);
                outcome.status = SaveFailed;
                outcome.sheetModuleMissing = sheet == SheetResult::ModuleMissing;
                return outcome;
            }
        }
        if (renames.Publish()) {
            outcome.status = Ok;
        } else {
            outcome.status = SaveFailed;
            outcome.placed = static_cast<std::int32_t>(renames.changedAfterFailure());
            if (!renames.protectedTarget().empty()) {
                // Writing there would replace the user's file with a symbol of it.
                outcome.cause.RecordText(renames.protectedTarget(), outputIsInputText);
            } else {
                outcome.cause = renames.failure();
            }
        }
    } catch (const std::bad_alloc&) {
        outcome.cause.Record({}, ENOMEM);
        outcome.status = SaveFailed;
    }
    return outcome;
}
