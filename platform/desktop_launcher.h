// Opening a file with the desktop's default application for its type.
#pragma once

#include <string>

// Starts the default application for `path` without a shell and returns at
// once, without waiting for the application to end. A relative path is taken
// from the current directory. False when the path is empty or no application
// could be started; then `error`, when given, receives the desktop's reason
// (UTF-8, in the user's language where the desktop has it).
bool OpenWithDefaultApplication(const std::string& path, std::string* error = nullptr);
