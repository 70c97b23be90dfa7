// Running another program of this package to its end and keeping what it
// prints: the dialog's restore runs vantrel-cli so.
#pragma once

#include <string>
#include <vector>

struct ProgramRun {
    bool started = false;  // false: the program could not be started (see `failure`)
    int status = -1;       // its exit status; -1 when it was ended by a signal
    std::string output;    // its standard output
    std::string errors;    // its standard error
    std::string failure;   // why it could not be started, from the system
};

// Runs `program` (a path, never looked up on PATH) with `arguments` after its
// name and the process's own environment with `settings` ("NAME=value")
// put in place of the variables of those names, its standard input
// /dev/null, and waits for it. Both of its outputs are read at once, so that
// neither fills its pipe while the other is read.
ProgramRun RunChildProgram(const std::string& program, const std::vector<std::string>& arguments,
                           const std::vector<std::string>& settings = {});
