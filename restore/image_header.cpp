#include "image_header.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace {

using Bytes = std::span<const std::uint8_t>;

std::uint32_t Big32(Bytes b, std::size_t at) {
    return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) |
           (std::uint32_t{b[at + 2]} << 8) | b[at + 3];
}
std::uint32_t Big16(Bytes b, std::size_t at) {
    return (std::uint32_t{b[at]} << 8) | b[at + 1];
}
std::uint32_t Little16(Bytes b, std::size_t at) {
    return (std::uint32_t{b[at + 1]} << 8) | b[at];
}
std::uint32_t Little32(Bytes b, std::size_t at) {
    return (Little16(b, at + 2) << 16) | Little16(b, at);
}

bool StartsWith(Bytes file, std::string_view prefix) {
    return file.size() >= prefix.size() &&
           std::memcmp(file.data(), prefix.data(), prefix.size()) == 0;
}

// Deflate never expands data by more than about 1032 to 1, so compressed data
// shorter than the raw rows divided by that cannot hold them.
constexpr double maxDeflateRatio = 1032.0;

// Walks the chunks: IHDR gives the size, IDAT the compressed rows, IEND the end.
ImageHeader ReadPng(Bytes file) {
    ImageHeader header{ImageFormat::Png};
    header.complete = false;
    if (file.size() < 33 || Big32(file, 8) != 13 || std::memcmp(&file[12], "IHDR", 4) != 0) {
        return header;
    }
    header.width = Big32(file, 16);
    header.height = Big32(file, 20);
    const unsigned depth = file[24];
    constexpr std::array<unsigned, 7> channelsOfColourType{1, 0, 3, 1, 2, 0, 4};
    const unsigned channels =
        file[25] < channelsOfColourType.size() ? channelsOfColourType[file[25]] : 0;
    double compressed = 0;
    bool ended = false;
    for (std::size_t at = 8; at + 12 <= file.size();) {
        const std::uint64_t length = Big32(file, at);
        if (at + 12 + length > file.size()) {
            break;
        }
        if (std::memcmp(&file[at + 4], "IDAT", 4) == 0) {
            compressed += static_cast<double>(length);
        } else if (std::memcmp(&file[at + 4], "IEND", 4) == 0) {
            ended = true;
            break;
        }
        at += 12 + length;
    }
    const std::uint64_t rowBytes = (header.width * depth * channels + 7) / 8 + 1;
    const double raw = static_cast<double>(rowBytes) * static_cast<double>(header.height);
    header.complete = ended && compressed * maxDeflateRatio + 1024 >= raw;
    return header;
}

// Skips data sub-blocks (a length byte, then that many bytes, until a zero length).
bool SkipSubBlocks(Bytes file, std::size_t& at) {
    while (at < file.size()) {
        const std::size_t length = file[at++];
        if (length == 0) {
            return true;
        }
        at += length;
    }
    return false;
}

// The logical screen, then every block to the trailer; GdkPixbuf draws the
// frames on a canvas as large as the screen or the largest frame.
ImageHeader ReadGif(Bytes file) {
    ImageHeader header{ImageFormat::Gif};
    header.complete = false;
    if (file.size() < 13) {
        return header;
    }
    header.width = Little16(file, 6);
    header.height = Little16(file, 8);
    std::size_t at = 13;
    if ((file[10] & 0x80) != 0) {
        at += 3u << ((file[10] & 7) + 1);
    }
    while (at < file.size()) {
        const std::uint8_t block = file[at++];
        if (block == 0x3B) {
            header.complete = true;
            return header;
        }
        if (block == 0x21) {
            if (++at > file.size() || !SkipSubBlocks(file, at)) {
                return header;
            }
        } else if (block == 0x2C) {
            if (at + 9 > file.size()) {
                return header;
            }
            header.width =
                std::max<std::uint64_t>(header.width, Little16(file, at) + Little16(file, at + 4));
            header.height = std::max<std::uint64_t>(
                header.height, Little16(file, at + 2) + Little16(file, at + 6));
            const std::uint8_t flags = file[at + 8];
            at += 9;
            if ((flags & 0x80) != 0) {
                at += 3u << ((flags & 7) + 1);
            }
            if (++at > file.size() || !SkipSubBlocks(file, at)) {
                return header;
            }
        } else {
            break;  // not a block: the decoder says what is wrong
        }
    }
    // Some writers leave the trailer out: a file that ends between blocks is whole.
    header.complete = true;
    return header;
}

bool IsStartOfFrame(std::uint8_t marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// The markers up to the first scan; the entropy-coded data after it holds no
// 0xFF 0xD9 but the end of the image (0xFF bytes in it are followed by 0 or a
// restart marker).
ImageHeader ReadJpeg(Bytes file) {
    ImageHeader header{ImageFormat::Jpeg};
    header.complete = false;
    std::size_t at = 2;
    while (at + 4 <= file.size()) {
        if (file[at] != 0xFF) {
            return header;
        }
        const std::uint8_t marker = file[at + 1];
        if (marker == 0xFF) {
            ++at;  // fill byte
            continue;
        }
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        const std::size_t length = Big16(file, at + 2);
        if (length < 2 || at + 2 + length > file.size()) {
            return header;
        }
        if (IsStartOfFrame(marker) && length >= 7) {
            header.height = Big16(file, at + 5);
            header.width = Big16(file, at + 7);
        }
        at += 2 + length;
        if (marker == 0xDA) {
            for (; at + 1 < file.size(); ++at) {
                if (file[at] == 0xFF && file[at + 1] == 0xD9) {
                    header.complete = true;
                    break;
                }
            }
            return header;
        }
    }
    return header;
}

// The file header and the information header; uncompressed rows must all be there.
ImageHeader ReadBmp(Bytes file) {
    ImageHeader header{ImageFormat::Bmp};
    header.complete = false;
    if (file.size() < 26) {
        return header;
    }
    const std::uint64_t dataOffset = Little32(file, 10);
    const std::uint32_t infoSize = Little32(file, 14);
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::uint32_t bitsPerPixel = 0;
    std::uint32_t compression = 0;
    if (infoSize == 12) {
        width = Little16(file, 18);
        height = Little16(file, 20);
        bitsPerPixel = Little16(file, 24);
    } else if (infoSize >= 40 && file.size() >= 34) {
        width = static_cast<std::int32_t>(Little32(file, 18));
        height = static_cast<std::int32_t>(Little32(file, 22));
        bitsPerPixel = Little16(file, 28);
        compression = Little32(file, 30);
    } else {
        header.complete = true;  // an unknown header: the decoder says what is wrong
        return header;
    }
    header.width = static_cast<std::uint64_t>(std::max<std::int64_t>(width, 0));
    header.height = static_cast<std::uint64_t>(height < 0 ? -height : height);
    constexpr std::uint32_t rgb = 0;
    constexpr std::uint32_t bitFields = 3;
    constexpr std::uint32_t alphaBitFields = 6;
    if (header.width == 0 || header.height == 0 ||
        (compression != rgb && compression != bitFields && compression != alphaBitFields)) {
        header.complete = true;  // run-length rows have no fixed size
        return header;
    }
    const std::uint64_t rowBits = header.width * bitsPerPixel;
    const std::uint64_t stride = (rowBits + 31) / 32 * 4;
    header.complete = file.size() >= dataOffset + stride * (header.height - 1) + (rowBits + 7) / 8;
    return header;
}

bool LooksLikeSvg(Bytes file) {
    const std::string_view text(reinterpret_cast<const char*>(file.data()),
                                std::min<std::size_t>(file.size(), 4096));
    const std::size_t start = text.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
    if (start == std::string_view::npos || text[start] != '<') {
        return false;
    }
    return text.find("<svg") != std::string_view::npos;
}

}  // namespace

ImageHeader ReadImageHeader(std::span<const std::uint8_t> file) {
    if (StartsWith(file, "\x89PNG\r\n\x1a\n")) {
        return ReadPng(file);
    }
    if (StartsWith(file, "\xFF\xD8")) {
        return ReadJpeg(file);
    }
    if (StartsWith(file, "GIF87a") || StartsWith(file, "GIF89a")) {
        return ReadGif(file);
    }
    if (StartsWith(file, "BM")) {
        return ReadBmp(file);
    }
    if (StartsWith(file, "%PDF-")) {
        return {ImageFormat::Pdf};
    }
    if (LooksLikeSvg(file)) {
        return {ImageFormat::Svg};
    }
    return {};
}
