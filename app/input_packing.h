// Packing the input into a temporary LZH archive through the archiver module.
#pragma once

#include <string>

// Packs `inputPath` into a new archive in the input's folder. On Ok,
// `archivePath` names a file this call created and that the caller deletes
// after loading it; on any other status no file is left behind.
int PackInputFile(const std::string& inputPath, std::string& archivePath);
