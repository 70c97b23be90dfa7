// A folder of the process's own for temporary files: made fresh with mkdtemp
// under $TMPDIR (or /tmp) with mode 0700, so no other user can list, read,
// add or replace anything in it, and removed with everything in it when the
// object goes, on every path.
//
// $TMPDIR is taken only when no other user can rename what is in it: a folder
// of this user's or root's that is writable by no one else, or sticky. One
// that another user owns, or that others may write without the sticky bit,
// would let them put their own folder in place of the fresh one; /tmp is used
// instead. The folder is held open from the moment it is made, and the files
// in it are made and removed relative to it.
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

    // The folder's path without a trailing '/', as messages show it; empty
    // before Create.
    const std::string& Path() const { return folder; }

    // The path of `name` in the folder.
    std::string PathOf(const std::string& name) const { return folder + "/" + name; }

    // The folder's path through its open descriptor (/proc/self/fd/N), which
    // always leads to this folder whatever is renamed above it; the plain
    // path where /proc is not mounted. For handing to code that opens paths.
    const std::string& HeldPath() const { return held; }

    // `path` with HeldPath() at its start written as Path(), for messages.
    std::string Shown(const std::string& path) const;

    // Creates the new file `name` (a plain name, no '/') in the folder, 0600,
    // and returns its descriptor, open for writing; -1 with `cause` set when
    // the name is taken, invalid or cannot be created.
    int CreateFile(const std::string& name, FailureCause& cause) const;

    // Removes every entry of the folder and the folder itself; safe to call
    // at any time. Subfolders are not expected and are removed when empty.
    void Remove();

  private:
    std::string folder;
    std::string held;
    int descriptor = -1;
};
