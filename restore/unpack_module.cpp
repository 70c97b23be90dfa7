// The unpack module (vantrel_unpack.so): what a symbol's bytes hold, an LZH
// archive's member extracted with libarchive, behind the restore module's
// payload functions, which hand their calls on to it. Loaded only when a
// restored payload is an archive. Nothing may be thrown across this C boundary.
#include <memory>
#include <new>

#include "payload.h"
#include "restore_module.h"

#define VANTREL_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct PayloadOwner {
    std::string cause;
    Payload payload;
};

}  // namespace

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
