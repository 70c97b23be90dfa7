// Opening a file with the desktop's default application for its type.
#pragma once

#include <string>

// Starts the default application for `path` without a shell and returns at
// once, without waiting for the application to end. A relative path is taken
// from the current directory. False when the path is empty or no application
// could be started; nothing is reported to the user.
bool OpenWithDefaultApplication(const std::string& path);
