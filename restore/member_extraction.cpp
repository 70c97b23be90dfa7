#include "member_extraction.h"
#include "translated_text.h"

#include <archive.h>
#include <archive_entry.h>

#include <locale.h>

#include <errno.h>

#include <memory>
#include <new>

namespace {

struct ArchiveCloser {
    void operator()(archive* reader) const { archive_read_free(reader); }
};
using ArchiveReader = std::unique_ptr<archive, ArchiveCloser>;

// libarchive reports memory it could not get as a failed call with ENOMEM, like
// damage; the module's boundary tells the caller that memory ran short.
std::string ReasonOf(archive* reader, const char* fallback) {
    if (archive_errno(reader) == ENOMEM) {
        throw std::bad_alloc();
    }
    const char* text = archive_error_string(reader);
    return text != nullptr && *text != '\0' ? text : fallback;
}

// Names are read as ISO-8859-1, where every byte is a character, so that
// libarchive never refuses one it cannot convert (a CP932 name, any bytes);
// under a UTF-8 locale (see UnicodeLocale) it returns them in UTF-8, which is
// undone here to give the bytes as stored.
constexpr const char* namesAsBytes = "lha:hdrcharset=ISO-8859-1";

std::string StoredBytesOf(const char* latin1AsUtf8) {
    std::string bytes;
    for (const auto* p = reinterpret_cast<const unsigned char*>(latin1AsUtf8); *p != 0; ++p) {
        if (p[0] < 0x80) {
            bytes += static_cast<char>(p[0]);
        } else if ((p[0] == 0xC2 || p[0] == 0xC3) && (p[1] & 0xC0) == 0x80) {
            bytes += static_cast<char>(((p[0] & 0x03) << 6) | (p[1] & 0x3F));
            ++p;
        } else {
            return latin1AsUtf8;  // not what the conversion gives: keep it as it is
        }
    }
    return bytes;
}

// libarchive converts every name to wide characters, which the "C" locale of
// a program that never calls setlocale cannot hold beyond ASCII. C.UTF-8 is
// made current for this thread only, while the archive is read.
class UnicodeLocale {
  public:
    UnicodeLocale() : unicode(newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{})) {
        if (unicode != locale_t{}) {
            previous = uselocale(unicode);
        }
    }
    ~UnicodeLocale() {
        if (unicode != locale_t{}) {
            uselocale(previous);
            freelocale(unicode);
        }
    }
    UnicodeLocale(const UnicodeLocale&) = delete;
    UnicodeLocale& operator=(const UnicodeLocale&) = delete;

  private:
    locale_t unicode;
    locale_t previous{};
};

}  // namespace

bool ExtractOnlyMember(std::span<const std::uint8_t> bytes, ExtractedMember& member,
                       std::string& cause) {
    member = {};
    const UnicodeLocale unicode;
    const ArchiveReader reader(archive_read_new());
    if (!reader) {
        throw std::bad_alloc();
    }
    // ISO-8859-1 is a converter every C library has: setting it fails only
    // when the converter cannot be loaded for want of memory, which libarchive
    // reports as "Cannot handle" with no errno of its own.
    if (archive_read_support_format_lha(reader.get()) == ARCHIVE_OK &&
        archive_read_set_options(reader.get(), namesAsBytes) != ARCHIVE_OK) {
        throw std::bad_alloc();
    }
    if (archive_read_support_format_lha(reader.get()) != ARCHIVE_OK ||
        archive_read_open_memory(reader.get(), bytes.data(), bytes.size()) != ARCHIVE_OK) {
        cause = ReasonOf(reader.get(), MarkedForTranslation("the archive cannot be opened"));
        return false;
    }
    archive_entry* entry = nullptr;
    if (const int read = archive_read_next_header(reader.get(), &entry);
        read != ARCHIVE_OK && read != ARCHIVE_WARN) {
        cause = ReasonOf(reader.get(), MarkedForTranslation("the header is damaged"));
        return false;
    }
    if (archive_entry_filetype(entry) != AE_IFREG) {
        cause = MarkedForTranslation("what it holds is not a file");
        return false;
    }
    const bool sizeDeclared = archive_entry_size_is_set(entry) != 0;
    const auto declared = static_cast<std::uint64_t>(archive_entry_size(entry));
    if (sizeDeclared && declared > maxMemberBytes) {
        cause = MarkedForTranslation("the file in it is too large for one QR Code");
        return false;
    }
    if (const char* name = archive_entry_pathname(entry); name != nullptr) {
        member.storedName = StoredBytesOf(name);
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
            cause = ReasonOf(reader.get(), MarkedForTranslation("the data is damaged"));
            return false;
        }
        if (got == 0) {
            break;
        }
        if (member.bytes.size() + static_cast<std::size_t>(got) > maxMemberBytes) {
            cause = MarkedForTranslation("the file in it is too large for one QR Code");
            return false;
        }
        member.bytes.insert(member.bytes.end(), block, block + got);
    }
    if (sizeDeclared && member.bytes.size() != declared) {
        cause = MarkedForTranslation("the size of the file in it does not match its data");
        return false;
    }

    const int next = archive_read_next_header(reader.get(), &entry);
    if (next == ARCHIVE_OK || next == ARCHIVE_WARN) {
        cause = MarkedForTranslation("it holds more than one file");
        return false;
    }
    if (next != ARCHIVE_EOF) {
        cause = ReasonOf(reader.get(),
                         MarkedForTranslation("the bytes after the file in it are damaged"));
        return false;
    }
    return true;
}
