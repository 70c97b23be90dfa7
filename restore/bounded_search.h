// The symbol search of one image held to a deadline: zxing-cpp cannot be
// interrupted, and a picture full of finder-like squares can keep it busy for
// minutes, so the search runs in a child process that is stopped when the
// time is up.
#pragma once

#include <functional>
#include <string>

#include "symbol_search.h"

// Work that searches something and says what it found, or fails with a cause.
using SearchWork = std::function<bool(SearchOutcome& outcome, std::string& cause)>;

// Runs `work` in a child process that is killed at `deadline` (the outcome is
// then `stopped` with nothing found). False, with `cause`, when the work
// failed, or the child could not be started or ended without an answer (memory).
bool RunInTime(const SearchWork& work, std::chrono::steady_clock::time_point deadline,
               SearchOutcome& outcome, std::string& cause);

// FindSymbols(image, options) in a child process; at options.deadline the child
// is killed and the outcome is `stopped` with nothing found. False, with
// `cause`, when the child could not be started or ended without an answer (memory).
bool FindSymbolsInTime(const GreyImage& image, const SearchOptions& options, SearchOutcome& outcome,
                       std::string& cause);
