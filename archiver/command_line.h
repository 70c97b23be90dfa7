// Parsing the archiver command line documented in unlha.h.
#pragma once

#include <string>

struct ArchiverCommand {
    std::string archivePath;
    std::string inputPath;
};

// Fills `command` and returns UnlhaOk, or returns the UnlhaResult that says
// what is wrong with the line.
int ParseCommandLine(const char* line, ArchiverCommand& command);
