// Reading a one-member LZH archive back with libarchive, a reader that shares
// no code with our archiver, in memory and in-process.
#pragma once

#include <archive.h>
#include <archive_entry.h>

#include <cstdint>
#include <string>
#include <vector>

struct LzhMemberRead {
    bool ok = false;  // exactly one member, read to its end without an error
    std::string name;
    std::vector<std::uint8_t> data;
};

inline LzhMemberRead ReadOneMemberArchive(const std::vector<std::uint8_t>& archiveBytes) {
    LzhMemberRead read;
    archive* reader = archive_read_new();
    archive_read_support_format_lha(reader);
    if (archive_read_open_memory(reader, archiveBytes.data(), archiveBytes.size()) == ARCHIVE_OK) {
        archive_entry* entry = nullptr;
        if (archive_read_next_header(reader, &entry) == ARCHIVE_OK) {
            read.name =
                archive_entry_pathname(entry) != nullptr ? archive_entry_pathname(entry) : "";
            std::uint8_t block[16384];
            la_ssize_t got = 0;
            while ((got = archive_read_data(reader, block, sizeof block)) > 0) {
                read.data.insert(read.data.end(), block, block + got);
            }
            read.ok = got == 0 && archive_read_next_header(reader, &entry) == ARCHIVE_EOF;
        }
    }
    archive_read_free(reader);
    return read;
}
