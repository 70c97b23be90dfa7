// Loading the generate command's input whole into memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "generate_settings.h"

class FileOps;

// The most bytes one symbol holds (version 40, level L). A larger file cannot
// be encoded at any level, so it is never read into memory.
inline constexpr std::uint64_t largestSymbolInput = 2953;

// Returns the size in bytes of the regular file at `path`, or 0 when it is
// missing, unreadable, empty or not a regular file (a FIFO, socket, device or
// directory is refused without blocking). Sizes are 64-bit.
//
// With sizeOnly 0 and a size from 1 to largestSymbolInput the file is also
// read into a new zero-filled buffer of that size: on success inputData holds
// it and inputLength the bytes read; on failure (a read error, no memory)
// inputData is null and inputLength is left as it was. The buffer is returned
// with FreeInputData.
std::uint64_t LoadInputFile(const std::string& path, int sizeOnly,
                            GenerateSettings& settings = generateSettings);
std::uint64_t LoadInputFile(const std::string& path, int sizeOnly, GenerateSettings& settings,
                            FileOps& fileOps);

// As LoadInputFile for bytes already read, e.g. from standard input: returns
// their number, and with 1 to largestSymbolInput of them holds a copy in a new
// buffer (inputData, inputLength); on no memory inputData is null.
std::uint64_t LoadInputBytes(const std::uint8_t* bytes, std::size_t size,
                             GenerateSettings& settings);

// Returns the buffer of LoadInputFile, if any, and sets inputData to null.
void FreeInputData(GenerateSettings& settings);
