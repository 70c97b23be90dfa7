// Fuzzes what a restore does with the bytes decoded from a symbol: telling an
// LZH archive from a plain file, extracting the member with libarchive, and
// reducing its stored name to a plain file name.
//
// Checked: no crash, no read beyond the input, no leak; bytes not taken for an
// archive come back unchanged; an extracted member is within its size limit;
// and the name it would be written under has no folder part, no control
// character, and is neither "." nor "..".
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "lzh_signature.h"
#include "member_extraction.h"
#include "payload.h"
#include "safe_name.h"

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "payload invariant broken: %s\n", what);
    std::abort();
}

void CheckPlainName(const std::string& name) {
    if (name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos) {
        Fail("a restored name that leaves the output's folder");
    }
    for (const char c : name) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            Fail("a restored name with a control character");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size) {
    // An exact-size copy, so that AddressSanitizer sees any read past the end.
    const std::vector<std::uint8_t> decoded(input, input + size);
    Payload payload;
    std::string cause;
    const bool opened = OpenPayload(decoded, false, payload, cause);
    const bool archive = StartsWithLzhHeader(decoded);

    if (!archive && (!opened || payload.kind != PayloadKind::Bytes || payload.bytes != decoded)) {
        Fail("bytes that are no archive did not come back unchanged");
    }
    if (!opened && cause.empty()) {
        Fail("a damaged archive without a cause");
    }
    if (opened && payload.kind == PayloadKind::Archive) {
        if (payload.bytes.size() > maxMemberBytes) {
            Fail("a member beyond the size limit");
        }
        CheckPlainName(SafeBaseName(payload.storedName));
    }
    // Any bytes as a stored name, too.
    CheckPlainName(SafeBaseName(std::string(decoded.begin(), decoded.end())));
    return 0;
}
