#include "safe_name.h"

#include <utility>

namespace {

bool IsC0Control(unsigned char c) {
    return c < 0x20 || c == 0x7F;
}

// The length of the UTF-8 sequence at `text`, 0 where it is not one: overlong
// forms, surrogates and code points past U+10FFFF are not.
std::size_t Utf8SequenceAt(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = lead < 0x80                    ? 1
                         : lead >= 0xC2 && lead <= 0xDF ? 2
                         : lead >= 0xE0 && lead <= 0xEF ? 3
                         : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                        : 0;
    if (length == 0 || length > text.size()) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            return 0;
        }
    }
    const unsigned char second = length > 1 ? byte(1) : 0;
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
        (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F)) {
        return 0;
    }
    return length;
}

bool IsUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = Utf8SequenceAt(text.substr(i));
        if (length == 0) {
            return false;
        }
        i += length;
    }
    return true;
}

// Shift_JIS as Windows writes it (CP932): single bytes, or a lead byte 0x81-0x9F or
// 0xE0-0xFC followed by a trail byte 0x40-0x7E or 0x80-0xFC. Its bytes 0x80-0x9F are
// halves of characters there, not controls.
bool IsShiftJis(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const bool doubleByte = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC);
        if (!doubleByte) {
            if (lead == 0x80 || lead == 0xA0 || lead > 0xFC) {
                return false;
            }
            continue;
        }
        if (++i == text.size()) {
            return false;
        }
        const auto trail = static_cast<unsigned char>(text[i]);
        if (trail < 0x40 || trail == 0x7F || trail > 0xFC) {
            return false;
        }
    }
    return true;
}

// Each control character becomes '_': C0 and DEL always; C1 (U+0080-U+009F),
// which terminals obey as CSI, OSC and the like, as the two bytes C2 80-C2 9F of a
// UTF-8 name, or as the single bytes 0x80-0x9F of a name that is neither UTF-8
// nor Shift_JIS (where those bytes belong to characters).
void ReplaceControls(std::string& name) {
    const bool utf8 = IsUtf8(name);
    const bool rawC1 = !utf8 && !IsShiftJis(name);
    std::string cleaned;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        const auto next = i + 1 < name.size() ? static_cast<unsigned char>(name[i + 1]) : 0;
        if (utf8 && c == 0xC2 && next >= 0x80 && next <= 0x9F) {
            cleaned += '_';
            ++i;
        } else if (IsC0Control(c) || (rawC1 && c >= 0x80 && c <= 0x9F)) {
            cleaned += '_';
        } else {
            cleaned += static_cast<char>(c);
        }
    }
    name = std::move(cleaned);
}

}  // namespace

std::string SafeBaseName(std::string_view storedPath) {
    // Archives from other systems separate folders with '\'; a name ending in
    // a separator names a folder, not a file.
    const std::size_t separator = storedPath.find_last_of("/\\");
    const std::string_view last =
        separator == std::string_view::npos ? storedPath : storedPath.substr(separator + 1);
    if (last.empty() || last == "." || last == "..") {
        return {};
    }
    std::string name(last);
    ReplaceControls(name);
    return name;
}
