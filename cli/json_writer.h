// One JSON document for scripts (--json): objects, arrays, strings, integers
// and booleans, written into a string in the order they are added. Commas and
// the colon after a key are the writer's business, so a caller states only
// the structure.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class JsonWriter {
  public:
    void BeginObject();
    void EndObject();
    void BeginArray();
    void EndArray();

    // The name of the next member of the open object; the value follows.
    void Key(std::string_view name);

    // Any bytes: valid UTF-8 is kept as it is, every byte that is not part of
    // a valid UTF-8 sequence becomes U+FFFD, and the quote, the backslash and
    // the control characters are escaped, so the document is always valid
    // UTF-8 JSON whatever a file name holds.
    void String(std::string_view bytes);
    void Integer(std::int64_t value);
    void Unsigned(std::uint64_t value);
    void Boolean(bool value);
    void Null();

    // Key and value in one call, for the common member.
    void Member(std::string_view name, std::string_view bytes) {
        Key(name);
        String(bytes);
    }
    void Member(std::string_view name, const char* bytes) {
        Key(name);
        String(bytes);
    }
    void Member(std::string_view name, std::int64_t value) {
        Key(name);
        Integer(value);
    }
    void Member(std::string_view name, std::uint64_t value) {
        Key(name);
        Unsigned(value);
    }
    void Member(std::string_view name, int value) {
        Key(name);
        Integer(value);
    }
    void Member(std::string_view name, unsigned value) {
        Key(name);
        Unsigned(value);
    }
    void Member(std::string_view name, bool value) {
        Key(name);
        Boolean(value);
    }

    // The document so far; complete once every object and array is closed.
    const std::string& Text() const { return text; }

  private:
    // Before a value: the comma after a previous element, unless a key has
    // just been written.
    void BeforeValue();

    std::string text;
    // One entry per open object or array: whether it holds an element yet.
    std::vector<bool> hasElement;
    bool afterKey = false;
};

// The bytes as one JSON string literal, quotes included.
std::string JsonString(std::string_view bytes);
