// Loading the generate command's input whole into memory.
#pragma once

#include "translated_text.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "generate_settings.h"

#include "failure_cause.h"

class FileOps;
class InputFile;

// The most bytes one symbol holds (version 40, level L). A larger file cannot
// be encoded at any level, so it is never read into memory beyond one byte
// more than this.
inline constexpr std::uint64_t largestSymbolInput = 2953;

// The reasons given where the system has no errno for them.
inline constexpr const char* emptyInputText = MarkedForTranslation("The file is empty");
inline constexpr const char* notARegularFileText = MarkedForTranslation("Not a regular file");

// Returns the size in bytes of the regular file at `path`, or 0 when it is
// missing, unreadable, empty or not a regular file (a FIFO, socket, device or
// directory is refused without blocking). Sizes are 64-bit.
//
// With sizeOnly 0 the file is also read, at most one byte past
// largestSymbolInput (and no further than its size when that fits), into a
// new zero-filled buffer: when it holds 1 to largestSymbolInput bytes
// inputData holds them and inputLength their count, and the size returned is
// what it held where its reported size was wrong (a pseudo-file); on failure
// (a read error, no memory, too large) inputData is null and inputLength is
// left as it was. `cause`, if given, says why nothing was loaded. The buffer
// is returned with FreeInputData.
std::uint64_t LoadInputFile(const std::string& path, int sizeOnly,
                            GenerateSettings& settings = generateSettings);
std::uint64_t LoadInputFile(const std::string& path, int sizeOnly, GenerateSettings& settings,
                            FileOps& fileOps);
std::uint64_t LoadInputFile(const std::string& path, int sizeOnly, GenerateSettings& settings,
                            FileOps& fileOps, FailureCause& cause);

// Reads the file already open as `file` (named `path` in causes) into `bytes`: at most one
// byte past `limit`, and no further than its size when that fits. Returns the size as
// LoadInputFile does (what it held, where its reported size was wrong); `bytes` holds 1 to
// `limit` bytes, or is empty with `cause` saying why (a read error, no memory, an empty file)
// or, for a file larger than `limit`, without a cause.
std::uint64_t ReadOpenInput(InputFile& file, const std::string& path, std::uint64_t limit,
                            std::vector<std::uint8_t>& bytes, FailureCause& cause);

// The loading part of LoadInputFile with sizeOnly 0, for a file already open.
std::uint64_t LoadOpenInput(InputFile& file, const std::string& path, GenerateSettings& settings,
                            FailureCause& cause);

// As LoadInputFile for bytes already read, e.g. from standard input: returns
// their number, and with 1 to largestSymbolInput of them holds a copy in a new
// buffer (inputData, inputLength); on no memory inputData is null.
std::uint64_t LoadInputBytes(const std::uint8_t* bytes, std::size_t size,
                             GenerateSettings& settings);

// Returns the buffer of LoadInputFile, if any, and sets inputData to null.
void FreeInputData(GenerateSettings& settings);
