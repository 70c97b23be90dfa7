/*
 * Turns one message into finished files: its symbol or symbols, and a printable sheet when one is
 * asked for. RunSplitCommand lets PlanSplit choose between one ordinary symbol and a set, hands
 * the plan to the matching writer, and passes the symbols that writer kept on to WriteSheet. All
 * writing goes through one DeferredRenames object, and publishing it is the last step. A return
 * before that step leaves the existing files as they were.
 */
#include "split_command.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <new>
#include <utility>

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
    // The 1 lets the encoder go above minVersion until the message fits, so the version in use is
    // known only after encoding and is read back below.
    if (encoder->Encode(request.level, request.minVersion, 1, request.maskPattern, message.data(),
                        static_cast<int>(message.size())) == 0) {
        outcome.status = GenerateStatus::CapacityExceeded;
        return outcome;
    }
    version = encoder->version;
    outcome.paths.push_back(request.outputPath);
    if (!request.writeImage(*encoder, request.outputPath.c_str(), fileOps, outcome.cause)) {
        outcome.cause.Record(request.outputPath, EIO);  // when the writer said nothing
        outcome.status = GenerateStatus::SaveFailed;
        return outcome;
    }
    outcome.symbols.push_back(SheetSymbolOf(*encoder));
    outcome.status = GenerateStatus::Ok;
    return outcome;
}

}  // namespace

SplitOutcome RunSplitCommand(const std::vector<std::uint8_t>& message, const SplitRequest& request,
                             FileOps& fileOps) {
    SplitOutcome outcome;
    // An empty message must stop here, since PlanSplit asserts a length of at least 1. When the
    // limits leave a member no room, LargestSetInput is 0 and every message is refused.
    if (message.empty() || message.size() > LargestSetInput(request.level, request.limits)) {
        outcome.status = GenerateStatus::CapacityExceeded;
        return outcome;
    }
    try {
        const SplitPlan plan =
            PlanSplit(message.size(), request.level, request.minVersion, request.limits);
        if (plan.status != GenerateStatus::Ok) {
            outcome.status = plan.status;
            return outcome;
        }
        // Held back until the last file is complete; dropped unpublished on every failure.
        DeferredRenames renames(fileOps);
        for (const FileIdentity& input : request.inputs) {
            renames.Protect(input.device, input.inode);
        }
        std::int32_t version = plan.version;
        // Both writers get renames in place of fileOps; a write through fileOps itself would not
        // be held back. Only WriteSingleSymbol changes version: an ordinary plan carries 0 there,
        // a set already its real one.
        SetOutcome set = plan.Ordinary() ? WriteSingleSymbol(message, request, renames, version)
                                         : WriteSymbolSet(plan, message.data(), request.level,
                                                          request.maskPattern, request.outputPath,
                                                          request.writeImage, renames);
        outcome.files = set.paths;
        outcome.total = plan.total;
        outcome.recovery = plan.recovery;
        outcome.version = version;
        if (set.status != GenerateStatus::Ok) {
            outcome.status = set.status;
            outcome.cause = set.cause;
            return outcome;
        }
        if (!request.sheetPath.empty()) {
            SheetContent content;
            content.facts = request.sheetFacts;
            content.facts.fileName = request.fileName;
            content.facts.fileSize = request.fileSize;
            content.facts.packed = request.packed;
            content.facts.archiveSize = message.size();
            content.facts.level = request.level;
            content.facts.version = version;
            // A pointer, not a copy: request and message both outlive the WriteSheet call it is
            // meant for.
            content.original = request.packed ? &request.original : &message;
            SheetOutcome sheet = WriteSheet(request.sheetPath, request.sheetFormat, request.paper,
                                            content, set.symbols, renames, outcome.files);
            if (sheet.result != SheetResult::Written) {
                outcome.cause = std::move(sheet.cause);
                outcome.status = GenerateStatus::SaveFailed;
                outcome.sheetModuleMissing = sheet.result == SheetResult::ModuleMissing;
                return outcome;
            }
        }
        if (renames.Publish()) {
            outcome.status = GenerateStatus::Ok;
        } else {
            outcome.status = GenerateStatus::SaveFailed;
            outcome.placed = static_cast<std::int32_t>(renames.ChangedAfterFailure());
            if (!renames.ProtectedTarget().empty()) {
                // Writing there would replace the user's file with a symbol of it.
                outcome.cause.RecordText(renames.ProtectedTarget(), outputIsInputText);
            } else {
                outcome.cause = renames.Failure();
            }
        }
    } catch (const std::bad_alloc&) {
        // The stack has unwound by now, so renames is already destroyed and its files dropped. The
        // path is empty because no single file is at fault. WriteSymbolSet catches its own
        // allocation failures; those of the single symbol and the sheet end here.
        outcome.cause.Record({}, ENOMEM);
        outcome.status = GenerateStatus::SaveFailed;
    }
    return outcome;
}
