/*
 * Decodes PNG and JPEG files to 8-bit grey through libdeflate, libpng and libjpeg. DecodePng first
 * tries DecodePlainPng, which unpacks the common kinds itself, and falls back to libpng unless the
 * destination had no room. DecodeJpeg and IsLargePhoto share one error path: libjpeg's fatal
 * errors jump back to a setjmp in the calling function. Pixels go to the buffer that a
 * PixelDestination hands out once the size is known; the GreyImage overloads wrap an image as that
 * destination and empty it on failure.
 */
#include "png_jpeg_decoding.h"

#include <libdeflate.h>
#include <png.h>
// libjpeg's header needs FILE and size_t first.
#include <jpeglib.h>
#include <cstdio>

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr std::uint64_t largePhotoPixels = 9'000'000;
constexpr unsigned scanDotsPerInch = 200;
// The cause when the pixels cannot be had: the catalog's text, translated where it is shown.
constexpr const char* noRoomCause = "out of memory";

// libjpeg's error manager extended with the jump target and the message text. `manager` must stay
// the first member, because OnJpegError casts the pointer to it back to the whole struct.
struct JpegFailure {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// libjpeg requires that error_exit does not return. The message is formatted before the jump,
// while the details of the error are still in `info`.
void OnJpegError(j_common_ptr info) {
    auto* failure = reinterpret_cast<JpegFailure*>(info->err);
    (*info->err->format_message)(info, failure->message);
    std::longjmp(failure->jump, 1);
}

void OnJpegWarning(j_common_ptr, int) {}

// Routes libjpeg's errors to the caller's setjmp, which must stay in the
// caller's own frame, and keeps its warnings quiet.
void CatchJpegErrors(jpeg_decompress_struct& info, JpegFailure& failure) {
    // jpeg_std_error fills in the whole table of handlers, so the two replacements must come after
    // it.
    info.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = OnJpegError;
    failure.manager.emit_message = OnJpegWarning;
}

// Reads four bytes, most significant first: 0, 0, 1, 44 give 300. The caller makes sure that at +
// 4 is within the span. The bytes are widened before the shift, as a byte shifted by 24 could
// overflow an int.
std::uint32_t Big32(std::span<const std::uint8_t> b, std::size_t at) {
    return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) |
           (std::uint32_t{b[at + 2]} << 8) | b[at + 3];
}

// The Paeth predictor in the form without branches: pa = |up - upLeft|, pb = |left - upLeft|,
// pc = |left + up - 2 upLeft|.
inline int Paeth(int left, int up, int upLeft) {
    const int pa = std::abs(up - upLeft);
    const int pb = std::abs(left - upLeft);
    const int pc = std::abs(left + up - 2 * upLeft);
    const int leftOrUpLeft = pa <= pc ? left : upLeft;
    const int upOrUpLeft = pb <= pc ? up : upLeft;
    // Ties go to left, then up, then upLeft, the order PNG prescribes. With left 10, up 20, upLeft
    // 12: pa = 8, pb = 2, pc = 6, so pa loses and pb <= pc picks up, 20.
    return pa <= pb && pa <= pc ? leftOrUpLeft : upOrUpLeft;
}

// Undoes the row filters in place: each row is its filter byte and `rowBytes` bytes; the row
// above the first is zeros.
bool Unfilter(std::vector<std::uint8_t>& raw, std::size_t rowBytes, std::size_t height, int bpp) {
    const std::size_t stride = rowBytes + 1;
    const std::vector<std::uint8_t> zeros(rowBytes, 0);
    const std::size_t n = static_cast<std::size_t>(bpp);
    // Rows go from top to bottom, since the filters that look up need the row above already
    // restored.
    for (std::size_t y = 0; y < height; ++y) {
        std::uint8_t* row = raw.data() + y * stride + 1;
        const std::uint8_t* up = y > 0 ? row - stride : zeros.data();
        switch (row[-1]) {
            case 0:
                break;
            case 1:
                // Sub: the first pixel has no left neighbour, which counts as zero, so its bytes
                // stay as they are. Going left to right, row[x - n] is already restored.
                for (std::size_t x = n; x < rowBytes; ++x) {
                    row[x] = static_cast<std::uint8_t>(row[x] + row[x - n]);
                }
                break;
            case 2:
                for (std::size_t x = 0; x < rowBytes; ++x) {
                    row[x] = static_cast<std::uint8_t>(row[x] + up[x]);
                }
                break;
            case 3:
                // Average: without a left neighbour the mean is half the byte above.
                for (std::size_t x = 0; x < n; ++x) {
                    row[x] = static_cast<std::uint8_t>(row[x] + (up[x] >> 1));
                }
                for (std::size_t x = n; x < rowBytes; ++x) {
                    // The sum is taken as an int, so it keeps its ninth bit: (200 + 101) >> 1 is
                    // 150.
                    row[x] = static_cast<std::uint8_t>(row[x] + ((row[x - n] + up[x]) >> 1));
                }
                break;
            case 4:
                // With left and upLeft zero, the Paeth predictor comes out as the byte above.
                for (std::size_t x = 0; x < n; ++x) {
                    row[x] = static_cast<std::uint8_t>(row[x] + up[x]);
                }
                if (n == 1) {
                    // Grey: the left byte stays in a register, off the store-to-load path.
                    int left = row[0];
                    for (std::size_t x = 1; x < rowBytes; ++x) {
                        // The mask cuts the sum to the byte that is stored, which the next
                        // predictor must see: 250 + 10 becomes 4.
                        left = (row[x] + Paeth(left, up[x], up[x - 1])) & 0xFF;
                        row[x] = static_cast<std::uint8_t>(left);
                    }
                    break;
                }
                for (std::size_t x = n; x < rowBytes; ++x) {
                    row[x] =
                        static_cast<std::uint8_t>(row[x] + Paeth(row[x - n], up[x], up[x - n]));
                }
                break;
            default:
                // An unknown filter type; DecodePlainPng gives the file up to libpng.
                return false;
        }
    }
    return true;
}

// The common case of scans, 8-bit grey or RGB without interlacing or transparency, inflated
// with libdeflate (about twice zlib's speed on a page scan's rows): false when the file is of
// another kind or damaged, and libpng reads it instead.
bool DecodePlainPng(std::span<const std::uint8_t> file, PixelDestination to, bool& noRoom) {
    // The 8-byte signature and the complete IHDR chunk (4 length, 4 type, 13 data, 4 checksum)
    // make 33 bytes, so the fixed offsets below are in range.
    if (file.size() < 33) {
        return false;
    }
    const std::uint32_t width = Big32(file, 16);
    const std::uint32_t height = Big32(file, 20);
    const int depth = file[24];
    const int colourType = file[25];
    const int interlace = file[28];
    if (depth != 8 || (colourType != 0 && colourType != 2) || interlace != 0 || width == 0 ||
        height == 0) {
        return false;
    }
    const int bpp = colourType == 2 ? 3 : 1;
    std::vector<std::uint8_t> compressed;
    // Walks the chunks after the signature. Each takes 12 bytes besides its data: length, type and
    // checksum. The loop condition covers those 12, the test inside covers the data.
    for (std::size_t at = 8; at + 12 <= file.size();) {
        const std::size_t length = Big32(file, at);
        if (at + 12 + length > file.size()) {
            return false;
        }
        const std::uint8_t* type = &file[at + 4];
        if (std::memcmp(type, "tRNS", 4) == 0) {
            return false;  // transparency: libpng blends it
        }
        if (std::memcmp(type, "IDAT", 4) == 0) {
            // The image data may be split over several IDAT chunks that form a single zlib stream.
            // They are joined because libdeflate takes its input in one piece.
            compressed.insert(compressed.end(), type + 4, type + 4 + length);
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            break;
        }
        at += 12 + length;
    }
    const std::size_t rowBytes = static_cast<std::size_t>(width) * bpp;
    // Each row has one filter byte in front: an RGB image 2 wide and 3 high needs 3 * (6 + 1) = 21
    // bytes.
    std::vector<std::uint8_t> raw(height * (rowBytes + 1));
    libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
    if (inflater == nullptr) {
        return false;
    }
    std::size_t produced = 0;
    const libdeflate_result result = libdeflate_zlib_decompress(
        inflater, compressed.data(), compressed.size(), raw.data(), raw.size(), &produced);
    libdeflate_free_decompressor(inflater);
    // Since `produced` is passed, libdeflate also reports success for output shorter than the
    // buffer, so the count has to be compared as well.
    if (result != LIBDEFLATE_SUCCESS || produced != raw.size() ||
        !Unfilter(raw, rowBytes, height, bpp)) {
        return false;
    }
    // The destination is asked only after the data has been unpacked and unfiltered. Until then a
    // failure can still go to libpng, which makes its own request, so the destination is asked
    // just once.
    std::uint8_t* const pixels =
        to.pixelsFor(to.context, static_cast<int>(width), static_cast<int>(height));
    if (pixels == nullptr) {
        // Tells DecodePng to stop here instead of trying libpng, which would ask for the same
        // memory again.
        noRoom = true;
        return false;
    }
    for (std::size_t y = 0; y < height; ++y) {
        const std::uint8_t* row = raw.data() + y * (rowBytes + 1) + 1;
        std::uint8_t* out = pixels + y * width;
        if (bpp == 1) {
            std::memcpy(out, row, width);
            continue;
        }
        for (std::size_t x = 0; x < width; ++x, row += 3) {
            // Brightness weights in 1/1024: 306 + 601 + 117 = 1024, so white stays 255 without a
            // clamp. Pure red gives 306 * 255 >> 10 = 76.
            out[x] =
                static_cast<std::uint8_t>((306u * row[0] + 601u * row[1] + 117u * row[2]) >> 10);
        }
    }
    return true;
}

}  // namespace

bool DecodePng(std::span<const std::uint8_t> file, PixelDestination to, std::string& cause) {
    bool noRoom = false;
    if (DecodePlainPng(file, to, noRoom)) {
        return true;
    }
    if (noRoom) {
        cause = noRoomCause;
        return false;
    }
    png_image png{};
    // libpng's simplified reader requires a zeroed struct with the version set before the first
    // call.
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&png, file.data(), file.size()) == 0) {
        cause = png.message;
        png_image_free(&png);
        return false;
    }
    png.format = PNG_FORMAT_GRAY;
    std::uint8_t* const pixels =
        to.pixelsFor(to.context, static_cast<int>(png.width), static_cast<int>(png.height));
    if (pixels == nullptr) {
        cause = noRoomCause;
        png_image_free(&png);
        return false;
    }
    const png_color white{255, 255, 255};
    // The format has no alpha channel, so libpng blends transparent pixels onto `white`. A stride
    // of 0 means rows without padding, as the destination expects. Success also releases libpng's
    // own state, so no png_image_free follows.
    if (png_image_finish_read(&png, &white, pixels, 0, nullptr) == 0) {
        cause = png.message;
        png_image_free(&png);
        return false;
    }
    return true;
}

bool DecodePng(std::span<const std::uint8_t> file, GreyImage& image, std::string& cause) {
    image = {};
    if (!DecodePng(file, Into(image), cause)) {
        image = {};
        return false;
    }
    return true;
}

bool DecodeJpeg(std::span<const std::uint8_t> file, bool half, PixelDestination to,
                std::string& cause) {
    jpeg_decompress_struct info{};
    JpegFailure failure{};
    CatchJpegErrors(info, failure);
    // setjmp returns 0 at first; an error in a libjpeg call below comes back here with 1. It must
    // precede jpeg_create_decompress, which can fail too; destroying is still valid then because
    // `info` starts zeroed. Keep objects with destructors out of the code below, as a longjmp
    // would skip them.
    if (setjmp(failure.jump) != 0) {
        cause = failure.message;
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&info, TRUE);
    // Output settings belong between jpeg_read_header, which sets the defaults, and
    // jpeg_start_decompress, which uses them.
    info.out_color_space = JCS_GRAYSCALE;
    info.scale_num = 1;
    info.scale_denom = half ? 2 : 1;
    info.dct_method = JDCT_ISLOW;
    jpeg_start_decompress(&info);
    // output_width and output_height are the scaled size, rounded up: at half size, a width of
    // 1001 becomes 501.
    std::uint8_t* const pixels = to.pixelsFor(to.context, static_cast<int>(info.output_width),
                                              static_cast<int>(info.output_height));
    if (pixels == nullptr) {
        cause = noRoomCause;
        jpeg_destroy_decompress(&info);
        return false;
    }
    // jpeg_read_scanlines advances output_scanline, which both places the next row and ends the
    // loop.
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels + static_cast<std::size_t>(info.output_scanline) * info.output_width;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

bool DecodeJpeg(std::span<const std::uint8_t> file, bool half, GreyImage& image,
                std::string& cause) {
    image = {};
    if (!DecodeJpeg(file, half, Into(image), cause)) {
        image = {};
        return false;
    }
    return true;
}

bool IsLargePhoto(std::span<const std::uint8_t> file) {
    jpeg_decompress_struct info{};
    JpegFailure failure{};
    CatchJpegErrors(info, failure);
    // A header that cannot be read counts as no large photo.
    if (setjmp(failure.jump) != 0) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&info, TRUE);
    // Only the header has been read here, no pixels. The limit itself is not large: 3000 x 3000 is
    // exactly 9,000,000 and fails, 4000 x 3000 passes.
    const bool large =
        static_cast<std::uint64_t>(info.image_width) * info.image_height > largePhotoPixels;
    // A scanner writes grey, or states its resolution; a camera writes colour at 72 or none.
    const bool scanned =
        info.num_components == 1 ||
        (info.saw_JFIF_marker && info.density_unit == 1 && info.X_density >= scanDotsPerInch) ||
        (info.saw_JFIF_marker && info.density_unit == 2 &&
         info.X_density * 254 >= scanDotsPerInch * 100);
    jpeg_destroy_decompress(&info);
    return large && !scanned;
}
