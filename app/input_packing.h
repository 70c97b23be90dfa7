// Packing the input into a temporary LZH archive through the archiver module.
#pragma once

#include <cstdint>
#include <string>

#include "failure_cause.h"
#include "generate_settings.h"

// Packs `inputPath` into a new archive in `folder`, a private folder of the
// caller's (see PrivateFolder), named after the current time in seconds
// since 1970 (UTC) with "%lu.lzh". An archive that cannot fit a symbol stops
// the packing a few kilobytes past what a symbol holds, however large the
// input. Returns Ok with `archivePath` naming the archive (which may still be
// too large to encode), which the caller loads and removes with the folder;
// otherwise InputUnreadable (the input cannot be read, or no memory),
// CapacityExceeded (stopped: too large for any symbol even packed), SaveFailed
// (the archive cannot be written) or ArchiverUnavailable, with `cause` saying
// why, and no archive.
GenerateStatus PackInputFile(const std::string& inputPath, const std::string& folder,
                             std::string& archivePath, FailureCause& cause);

// The same for an archive of up to `largestArchive` bytes (a set of symbols
// holds more than one symbol does).
GenerateStatus PackInputFile(const std::string& inputPath, const std::string& folder,
                             std::string& archivePath, FailureCause& cause,
                             std::uint64_t largestArchive);
