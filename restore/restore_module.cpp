// The restore module's exported functions. zxing-cpp, GdkPixbuf and
// libarchive are large libraries that only restoring and checking need; nothing
// may be thrown across this C boundary.
#include "restore_module.h"

#include <memory>
#include <new>

#include "image_decoding.h"
#include "payload.h"
#include "symbol_search.h"

#define VANTREL_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Keeps alive what a VantrelSymbols points to. The views in turn point into the elements of
// `found`, so all three members must live and die together.
struct SymbolsOwner {
    std::string cause;
    std::vector<FoundSymbol> found;
    std::vector<VantrelSymbol> views;
};

struct PayloadOwner {
    std::string cause;
    Payload payload;
};

}  // namespace

// Returns 1 even when the image could not be decoded; imageRead and cause tell that case apart. 0
// means that an exception was caught.
VANTREL_EXPORT int VantrelReadSymbols(const unsigned char* image, std::size_t size,
                                      VantrelSymbols* result) {
    *result = {};
    try {
        auto owner = std::make_unique<SymbolsOwner>();
        GreyImage grey;
        if (DecodeImage({image, size}, grey, owner->cause)) {
            result->imageRead = 1;
            owner->found = FindSymbols(grey);
            // From here on `found` must not change: the views hold raw pointers into its elements,
            // which a reallocation could leave dangling.
            for (const FoundSymbol& s : owner->found) {
                owner->views.push_back({s.bytes.data(), s.bytes.size(), s.sequenceIndex,
                                        s.sequenceSize, s.sequenceId.c_str()});
            }
        }
        // The pointers are taken only now, when the owner's strings and vectors have their final
        // contents.
        result->cause = owner->cause.c_str();
        result->count = owner->views.size();
        result->symbols = owner->views.data();
        // Released last: until this line an exception still destroys the owner, and afterwards
        // only VantrelReleaseSymbols does.
        result->owner = owner.release();
        return 1;
    } catch (...) {
        *result = {};
        // The owner is gone by now, so the reset above also drops any pointers into it.
        return 0;
    }
}

// The cast restores the type that `delete` needs to run the right destructor. After the reset, a
// second call deletes a null pointer, which does nothing.
VANTREL_EXPORT void VantrelReleaseSymbols(VantrelSymbols* result) {
    delete static_cast<SymbolsOwner*>(result->owner);
    *result = {};
}

VANTREL_EXPORT int VantrelOpenPayload(const unsigned char* decoded, std::size_t size, int raw,
                                      VantrelPayload* result) {
    *result = {};
    try {
        auto owner = std::make_unique<PayloadOwner>();
        const bool opened = OpenPayload({decoded, size}, raw != 0, owner->payload, owner->cause);
        const Payload& p = owner->payload;
        result->opened = opened ? 1 : 0;
        result->isArchive = p.kind == PayloadKind::Archive ? 1 : 0;
        result->cause = owner->cause.c_str();
        result->bytes = p.bytes.data();
        result->size = p.bytes.size();
        result->storedName = p.storedName.c_str();
        result->storedNameSize = p.storedName.size();
        result->hasModified = p.modified.has_value() ? 1 : 0;
        // 0 is also a real time stamp, so hasModified has to be read first.
        result->modified = p.modified.value_or(0);
        result->owner = owner.release();
        return 1;
    } catch (...) {
        *result = {};
        return 0;
    }
}

VANTREL_EXPORT void VantrelReleasePayload(VantrelPayload* result) {
    delete static_cast<PayloadOwner*>(result->owner);
    *result = {};
}
