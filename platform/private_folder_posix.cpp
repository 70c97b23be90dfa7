#include "private_folder.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <new>
#include <vector>

namespace {

// $TMPDIR when it names a folder, as other programs read it; /tmp otherwise.
std::string TemporaryRoot() {
    const char* configured = getenv("TMPDIR");
    struct stat info {};
    if (configured != nullptr && configured[0] == '/' && stat(configured, &info) == 0 &&
        S_ISDIR(info.st_mode)) {
        std::string root = configured;
        while (root.size() > 1 && root.back() == '/') {
            root.pop_back();
        }
        return root;
    }
    return "/tmp";
}

}  // namespace

bool PrivateFolder::Create(FailureCause& cause) {
    Remove();
    try {
        std::string pattern = TemporaryRoot() + "/vantrel-XXXXXX";
        // mkdtemp makes the folder 0700 whatever the umask, under a name it
        // picks exclusively, retrying on its own when one is taken.
        if (mkdtemp(pattern.data()) == nullptr) {
            cause.Record(pattern.substr(0, pattern.rfind('/')), errno);
            return false;
        }
        folder = std::move(pattern);
    } catch (const std::bad_alloc&) {
        cause.Record({}, ENOMEM);
        return false;
    }
    return true;
}

int PrivateFolder::CreateFile(const std::string& name, FailureCause& cause) const {
    if (folder.empty() || name.empty() || name == "." || name == ".." ||
        name.find('/') != std::string::npos) {
        cause.Record(folder.empty() ? name : PathOf(name), EINVAL);
        return -1;
    }
    const std::string path = PathOf(name);
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        cause.Record(path, errno);
    }
    return fd;
}

void PrivateFolder::Remove() {
    if (folder.empty()) {
        return;
    }
    // Relative to the folder's own descriptor, so that a name in it always
    // means the entry in this folder, whatever happens to the path above it.
    const int dirFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dirFd >= 0) {
        const int listFd = dup(dirFd);
        DIR* listing = listFd >= 0 ? fdopendir(listFd) : nullptr;
        if (listing == nullptr && listFd >= 0) {
            close(listFd);
        }
        std::vector<std::string> names;
        try {
            while (listing != nullptr) {
                const dirent* entry = readdir(listing);
                if (entry == nullptr) {
                    break;
                }
                const std::string name = entry->d_name;
                if (name != "." && name != "..") {
                    names.push_back(name);
                }
            }
        } catch (const std::bad_alloc&) {
        }
        if (listing != nullptr) {
            closedir(listing);
        }
        for (const std::string& name : names) {
            if (unlinkat(dirFd, name.c_str(), 0) != 0 && errno == EISDIR) {
                unlinkat(dirFd, name.c_str(), AT_REMOVEDIR);
            }
        }
        close(dirFd);
    }
    rmdir(folder.c_str());
    folder.clear();
}
