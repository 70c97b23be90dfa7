// The names a restored file may get without -o: never a path, only a plain
// name inside the output's folder.
#pragma once

#include <string>
#include <string_view>

// The last part of a stored path as a plain file name: folder parts (after
// '/' or '\'), "." and ".." dropped, each control character replaced by '_'
// (0x00-0x1F, 0x7F, and U+0080-U+009F: in UTF-8, or as single bytes in a name
// that is neither UTF-8 nor Shift_JIS); other bytes are kept as stored. Empty when nothing usable
// is left (an empty name, "..", "/", "a/").
std::string SafeBaseName(std::string_view storedPath);
