// A folder of the process's own for temporary files: made fresh with mkdtemp
// under $TMPDIR (or /tmp) with mode 0700, so no other user can list, read,
// add or replace anything in it, and removed with everything in it when the
// object goes, on every path.
#pragma once

#include <string>

#include "failure_cause.h"

class PrivateFolder {
  public:
    PrivateFolder() = default;
    ~PrivateFolder() { Remove(); }
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    // Makes the folder (removing one made before). On false `cause` says why.
    bool Create(FailureCause& cause);

    // The folder's path without a trailing '/'; empty before Create.
    const std::string& path() const { return folder; }

    // The path of `name` in the folder.
    std::string PathOf(const std::string& name) const { return folder + "/" + name; }

    // Creates the new file `name` (a plain name, no '/') in the folder, 0600,
    // and returns its descriptor, open for writing; -1 with `cause` set when
    // the name is taken, invalid or cannot be created.
    int CreateFile(const std::string& name, FailureCause& cause) const;

    // Removes every entry of the folder and the folder itself; safe to call
    // at any time. Subfolders are not expected and are removed when empty.
    void Remove();

  private:
    std::string folder;
};
