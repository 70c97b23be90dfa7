// The restore module (vantrel_restore.so): image reading, symbol search and
// payload opening behind a C interface, loaded by --restore and --verify only.
// Only C types cross the boundary; what a call returns is owned by the module
// until the matching release call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "module_loader.h"
#include "translated_text.h"

inline constexpr ModuleName restoreModule{"vantrel_restore",
                                          MarkedForTranslation("restore module")};
// Where the restore module's payload functions are carried out (libarchive).
inline constexpr ModuleName unpackModule{"vantrel_unpack",
                                         MarkedForTranslation("unpacking module")};
// The restore module's limits, the same for --restore and --verify: the most bytes an image
// file given to it may have (far above any image of a symbol, even a photo), and the most a
// restored file (an archive's member) may unpack to. A symbol holds at most 2,953 bytes, which
// -lh5- cannot unpack to even a tenth of the latter; a larger member is a forgery.
inline constexpr std::uint64_t restoreImageBytesLimit = std::uint64_t{256} << 20;
inline constexpr std::uint64_t restoreMemberBytesLimit = std::uint64_t{64} << 20;
// The most one image's restore may take (decoding and the symbol search): a
// picture that keeps the search busy longer is given up with its own message.
inline constexpr int restoreSecondsPerImage = 5;
// The same for a PDF or SVG document, its pages (at most 16) together.
inline constexpr int restoreSecondsPerDocument = 20;

extern "C" {

struct VantrelSymbol {
    const unsigned char* bytes;
    std::size_t size;
    int sequenceIndex;       // -1 outside a structured-append set
    int sequenceSize;        // -1 outside a structured-append set
    const char* sequenceId;  // "" outside a structured-append set
    int version;             // 1-40; 0 where the reader does not say
    char level;              // 'L', 'M', 'Q' or 'H'; 0 where the reader does not say
};

struct VantrelPayload {
    int opened;       // 0: recognised as an archive, but it cannot be extracted
    int unavailable;  // with opened 0: the unpacking module cannot be loaded (`cause` says why)
    int isArchive;    // 1: `bytes` is the archive's member
    const char* cause;
    const unsigned char* bytes;
    std::size_t size;
    const char* storedName;  // the member's stored path, "" if none
    std::size_t storedNameSize;
    int hasModified;
    long long modified;  // seconds since 1970, UTC
    void* owner;
};

struct VantrelReadOptions {
    int everyPass;  // 1: every search pass and the union of what they find
};

struct VantrelImageReport {
    int imageRead;      // 1 when the image was decoded (even if no symbol is in it)
    const char* cause;  // why the image was not decoded
    std::size_t count;
    const VantrelSymbol* symbols;
    int unread;         // symbols located whose data could not be read
    int searchStopped;  // 1: the time for the image ran out before the search ended
    void* owner;
};

// Each returns 0 when it could not run at all (memory); *result is then empty.
int VantrelReadImage(const unsigned char* image, std::size_t size,
                     const VantrelReadOptions* options, VantrelImageReport* report);
void VantrelReleaseImageReport(VantrelImageReport* report);
int VantrelOpenPayload(const unsigned char* decoded, std::size_t size, int raw,
                       VantrelPayload* result);
void VantrelReleasePayload(VantrelPayload* result);
}

// The module seen from the tool, with C++ types. Every call fails (returns
// false) when the module could not be loaded.
class RestoreModule {
  public:
    struct Symbol {
        std::vector<std::uint8_t> bytes;
        int sequenceIndex = -1;
        int sequenceSize = -1;
        std::string sequenceId;
        int version = 0;  // 1-40; 0 where the reader does not say
        char level = 0;   // 'L', 'M', 'Q' or 'H'; 0 where the reader does not say
    };
    // What one image held, for the messages about it.
    struct ImageReport {
        std::vector<Symbol> symbols;
        int unread = 0;        // symbols seen but not read
        bool stopped = false;  // the time for the image ran out
    };
    struct Contents {
        bool isArchive = false;
        std::vector<std::uint8_t> bytes;
        std::string storedName;
        std::optional<std::time_t> modified;
    };

    // Loads the module; Loaded() tells whether it and its functions were found.
    RestoreModule();
    bool Loaded() const { return readImage != nullptr; }
    // When not loaded: why, with the loader's reason (ENOMEM when the module is there but
    // memory ran short for it).
    const FailureCause& UnavailableCause() const { return unavailable; }

    // The last call failed because memory ran short, not because of its input.
    bool RanOutOfMemory() const { return outOfMemory; }
    // The last OpenPayload failed because the unpacking module cannot be loaded, not because
    // of the archive.
    bool UnpackingUnavailable() const { return unpackMissing; }

    // The symbols in an image file's bytes (ReadImage's first passes). False, with
    // `cause`, when the image cannot be decoded; true with no symbols when none is found.
    bool ReadSymbols(std::span<const std::uint8_t> image, std::vector<Symbol>& symbols,
                     std::string& cause);

    // Like ReadSymbols, with what the search saw; `everyPass` runs every pass
    // and takes the union (for an image whose set is incomplete).
    bool ReadImage(std::span<const std::uint8_t> image, bool everyPass, ImageReport& report,
                   std::string& cause);

    // The file a symbol's bytes hold (see OpenPayload). False, with `cause`,
    // for an archive that cannot be extracted.
    bool OpenPayload(std::span<const std::uint8_t> decoded, bool raw, Contents& contents,
                     std::string& cause);

  private:
    LoadedModule module;
    FailureCause unavailable;
    bool outOfMemory = false;
    bool unpackMissing = false;
    decltype(VantrelReadImage)* readImage = nullptr;
    decltype(VantrelReleaseImageReport)* releaseImageReport = nullptr;
    decltype(VantrelOpenPayload)* openPayload = nullptr;
    decltype(VantrelReleasePayload)* releasePayload = nullptr;
};
