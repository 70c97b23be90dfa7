// A folder held open by its descriptor, so that a file read from it and the
// files written beside that file are in the one folder the path named when it
// was opened, whatever is renamed or linked in its place later.
#pragma once

#include <sys/stat.h>

#include <string>

class HeldFolder {
  public:
    HeldFolder() = default;
    ~HeldFolder() { Close(); }
    HeldFolder(HeldFolder&& other) noexcept;
    HeldFolder& operator=(HeldFolder&& other) noexcept;
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;

    // Opens the folder `path` ("" for the current one). Every symbolic link
    // the path passes through is taken under the protected-symlinks rule of
    // OpenEntry (EACCES otherwise). False with errno set.
    bool Open(const std::string& path);
    bool Held() const { return descriptor >= 0; }

    // Opens the entry `name` of the folder for reading, without blocking, and
    // gives what it is in `info`. A symbolic link is followed only where the
    // kernel's protected-symlinks rule lets it be: in a sticky folder anyone
    // may write, only a link of this user's or of the folder's owner (else
    // EACCES). Returns the descriptor, or -1 with errno set.
    int OpenEntry(const std::string& name, struct stat& info) const;

    // What the entry `name` is, links followed; false with errno set.
    bool StatEntry(const std::string& name, struct stat& info) const;

    // A path that reaches `name` inside this very folder, for calls that take
    // paths: through the descriptor (/proc/self/fd/N/name), or where /proc is
    // missing the folder's own path.
    std::string PathOf(const std::string& name) const;

    void Close();

  private:
    int descriptor = -1;
    std::string folderPath;  // as given, with a trailing '/' unless empty
};
