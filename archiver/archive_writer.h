// Writing a one-member LZH archive file from an input file.
#pragma once

#include <string>

namespace lzh {

// The member name for an input path: the text after the last '/', with any
// '\' made '_' (LZH readers take '\' for a directory separator).
std::string MemberName(const std::string& inputPath);

// Packs inputPath into a new archive at archivePath and returns an
// UnlhaResult. The archive is written beside its final name and renamed into
// place only when complete, so a failure leaves no archive and no partial
// file behind. archivePath must not exist, or be an empty regular file (a
// reservation, which the finished archive replaces); anything else there is
// left untouched.
int WriteArchive(const std::string& archivePath, const std::string& inputPath);

}  // namespace lzh
