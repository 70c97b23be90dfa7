#include "member_extraction.h"

#include <archive.h>
#include <archive_entry.h>

#include <memory>

namespace {

struct ArchiveCloser {
    void operator()(archive* reader) const { archive_read_free(reader); }
};
using ArchiveReader = std::unique_ptr<archive, ArchiveCloser>;

std::string ReasonOf(archive* reader, const char* fallback) {
    const char* text = archive_error_string(reader);
    return text != nullptr && *text != '\0' ? text : fallback;
}

}  // namespace

bool ExtractOnlyMember(std::span<const std::uint8_t> bytes, ExtractedMember& member,
                       std::string& cause) {
    member = {};
    const ArchiveReader reader(archive_read_new());
    if (!reader || archive_read_support_format_lha(reader.get()) != ARCHIVE_OK ||
        archive_read_open_memory(reader.get(), bytes.data(), bytes.size()) != ARCHIVE_OK) {
        cause = "the archive cannot be opened";
        return false;
    }
    archive_entry* entry = nullptr;
    if (archive_read_next_header(reader.get(), &entry) != ARCHIVE_OK) {
        cause = ReasonOf(reader.get(), "its header is damaged");
        return false;
    }
    if (archive_entry_filetype(entry) != AE_IFREG) {
        cause = "its member is not a file";
        return false;
    }
    const bool sizeDeclared = archive_entry_size_is_set(entry) != 0;
    const auto declared = static_cast<std::uint64_t>(archive_entry_size(entry));
    if (sizeDeclared && declared > maxMemberBytes) {
        cause = "its member is too large to come from a symbol";
        return false;
    }
    if (const char* name = archive_entry_pathname(entry); name != nullptr) {
        member.storedName = name;
    }
    if (archive_entry_mtime_is_set(entry) != 0) {
        member.modified = archive_entry_mtime(entry);
    }

    // libarchive checks the CRC when the last data block is read and reports
    // a mismatch as a failed read.
    if (sizeDeclared) {
        member.bytes.reserve(declared);
    }
    std::uint8_t block[16384];
    for (;;) {
        const la_ssize_t got = archive_read_data(reader.get(), block, sizeof block);
        if (got < 0) {
            cause = ReasonOf(reader.get(), "its data is damaged");
            return false;
        }
        if (got == 0) {
            break;
        }
        if (member.bytes.size() + static_cast<std::size_t>(got) > maxMemberBytes) {
            cause = "its member is too large to come from a symbol";
            return false;
        }
        member.bytes.insert(member.bytes.end(), block, block + got);
    }
    if (sizeDeclared && member.bytes.size() != declared) {
        cause = "its member's size does not match its data";
        return false;
    }

    const int next = archive_read_next_header(reader.get(), &entry);
    if (next == ARCHIVE_OK) {
        cause = "it holds more than one member";
        return false;
    }
    if (next != ARCHIVE_EOF) {
        cause = ReasonOf(reader.get(), "the bytes after its member are damaged");
        return false;
    }
    return true;
}
