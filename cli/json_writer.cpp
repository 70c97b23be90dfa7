/*
 * Builds JSON text by appending to one string, with no tree behind it. Keys and values pass
 * through BeforeValue, which places commas from a stack of flags, one for each open container, and
 * a flag for a key awaiting its value. Strings share one escaper, which checks the UTF-8 sequence
 * by sequence. Nesting is not checked: the caller must match each begin with its end and follow a
 * key with one value.
 */
#include "json_writer.h"

#include <cstdio>

namespace {

// The length of the valid UTF-8 sequence at the start of `bytes`, or 0 when
// its first byte does not begin one: no overlong forms, no surrogates, nothing
// past U+10FFFF.
std::size_t ValidSequenceLength(std::string_view bytes) {
    const auto byteAt = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byteAt(0);
    if (lead < 0x80) {
        return 1;
    }
    std::size_t length = 0;
    // These bounds narrow the second byte alone; later bytes may span 80 to BF. E0 80 80 fails
    // here because 80 is below A0.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // C0 and C1 could only start overlong forms, so two-byte leads begin at C2.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) {
            low = 0xA0;  // below: overlong
        } else if (lead == 0xED) {
            high = 0x9F;  // above: surrogates
        }
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) {
            low = 0x90;  // below: overlong
        } else if (lead == 0xF4) {
            high = 0x8F;  // above: past U+10FFFF
        }
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is refused before its missing bytes are read.
    if (bytes.size() < length) {
        return 0;
    }
    if (byteAt(1) < low || byteAt(1) > high) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if (byteAt(i) < 0x80 || byteAt(i) > 0xBF) {
            return 0;
        }
    }
    return length;
}

void AppendEscaped(std::string& out, std::string_view bytes) {
    out += '"';
    while (!bytes.empty()) {
        const unsigned char c = static_cast<unsigned char>(bytes[0]);
        const std::size_t length = ValidSequenceLength(bytes);
        if (length == 0) {
            out += "\\ufffd";
            // Only one byte is dropped, so what follows is examined afresh: E2 82 41 gives two
            // replacements and then a plain A.
            bytes.remove_prefix(1);
            continue;
        }
        if (length == 2 && c == 0xC2 && static_cast<unsigned char>(bytes[1]) <= 0x9F) {
            // C1 controls (U+0080-U+009F, CSI and OSC among them), like DEL below.
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned char>(bytes[1]));
            out += escape;
        } else if (length > 1) {
            out.append(bytes.data(), length);
        } else if (c == '"') {
            out += "\\\"";
        } else if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            // DEL is valid JSON as it is, but escaped it cannot act on a terminal.
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else {
            out += static_cast<char>(c);
        }
        bytes.remove_prefix(length);
    }
    out += '"';
}

}  // namespace

std::string JsonString(std::string_view bytes) {
    std::string out;
    AppendEscaped(out, bytes);
    return out;
}

void JsonWriter::BeforeValue() {
    // The comma, if due, went before the key, so the value takes none; clearing the flag lets the
    // next member have its own.
    if (afterKey) {
        afterKey = false;
        return;
    }
    if (!hasElement.empty()) {
        if (hasElement.back()) {
            text += ',';
        }
        hasElement.back() = true;
    }
}

void JsonWriter::BeginObject() {
    BeforeValue();
    text += '{';
    // Pushed after BeforeValue, which must mark the parent's entry and not this new one.
    hasElement.push_back(false);
}

void JsonWriter::EndObject() {
    text += '}';
    // Uncovers the parent's flag, already true, so a following sibling gets its comma.
    hasElement.pop_back();
}

void JsonWriter::BeginArray() {
    BeforeValue();
    text += '[';
    hasElement.push_back(false);
}

void JsonWriter::EndArray() {
    text += ']';
    hasElement.pop_back();
}

void JsonWriter::Key(std::string_view name) {
    BeforeValue();
    AppendEscaped(text, name);
    text += ':';
    // Set last, since BeforeValue would otherwise take the key for a value and leave out its
    // comma.
    afterKey = true;
}

void JsonWriter::String(std::string_view bytes) {
    BeforeValue();
    AppendEscaped(text, bytes);
}

void JsonWriter::Integer(std::int64_t value) {
    BeforeValue();
    text += std::to_string(value);
}

void JsonWriter::Unsigned(std::uint64_t value) {
    BeforeValue();
    text += std::to_string(value);
}

void JsonWriter::Boolean(bool value) {
    BeforeValue();
    text += value ? "true" : "false";
}

void JsonWriter::Null() {
    BeforeValue();
    text += "null";
}
