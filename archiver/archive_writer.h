// Writing a one-member LZH archive file from an input file.
#pragma once

#include <string>

// The member name for an input path: the text after the last '/', with any
// '\' made '_' (LZH readers take '\' for a directory separator).
std::string MemberName(const std::string& inputPath);

// Packs inputPath into a new archive at archivePath and returns an
// UnlhaResult. The archive is written unnamed in its folder and named only
// when complete, so a failure leaves no archive and no partial file behind;
// it is readable by its owner alone (0600) and not synced to disk. At most
// the input's size when it was opened is read. archivePath must not exist, or
// be an empty regular file (a reservation, which the finished archive
// replaces); anything else there, a symbolic link included, is left
// untouched. `error` receives the errno of a failing call, or 0.
int WriteArchive(const std::string& archivePath, const std::string& inputPath);
int WriteArchive(const std::string& archivePath, const std::string& inputPath, int& error);
