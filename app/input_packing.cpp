#include "input_packing.h"

#include "generate_settings.h"

// Stand-in until the archiver module is wired in.
int PackInputFile(const std::string& /*inputPath*/, std::string& archivePath) {
    archivePath.clear();
    return ArchiverUnavailable;
}
