#include "png_jpeg_decoding.h"

#include <png.h>
// libjpeg's header needs FILE and size_t first.
#include <jpeglib.h>
#include <cstdio>

#include <csetjmp>
#include <cstring>

namespace {

constexpr std::uint64_t largePhotoPixels = 9'000'000;
constexpr unsigned scanDotsPerInch = 200;

struct JpegFailure {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void OnJpegError(j_common_ptr info) {
    auto* failure = reinterpret_cast<JpegFailure*>(info->err);
    (*info->err->format_message)(info, failure->message);
    std::longjmp(failure->jump, 1);
}

void OnJpegWarning(j_common_ptr, int) {}

}  // namespace

bool DecodePng(std::span<const std::uint8_t> file, GreyImage& image, std::string& cause) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&png, file.data(), file.size()) == 0) {
        cause = png.message;
        png_image_free(&png);
        return false;
    }
    png.format = PNG_FORMAT_GRAY;
    image.width = static_cast<std::int32_t>(png.width);
    image.height = static_cast<std::int32_t>(png.height);
    image.pixels.resize(static_cast<std::size_t>(png.width) * png.height);
    const png_color white{255, 255, 255};
    if (png_image_finish_read(&png, &white, image.pixels.data(), 0, nullptr) == 0) {
        cause = png.message;
        png_image_free(&png);
        image = {};
        return false;
    }
    return true;
}

bool DecodeJpeg(std::span<const std::uint8_t> file, bool half, GreyImage& image,
                std::string& cause) {
    jpeg_decompress_struct info{};
    JpegFailure failure{};
    info.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = OnJpegError;
    failure.manager.emit_message = OnJpegWarning;
    if (setjmp(failure.jump) != 0) {
        cause = failure.message;
        jpeg_destroy_decompress(&info);
        image = {};
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_GRAYSCALE;
    info.scale_num = 1;
    info.scale_denom = half ? 2 : 1;
    info.dct_method = JDCT_ISLOW;
    jpeg_start_decompress(&info);
    image.width = static_cast<std::int32_t>(info.output_width);
    image.height = static_cast<std::int32_t>(info.output_height);
    image.pixels.resize(static_cast<std::size_t>(info.output_width) * info.output_height);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = image.pixels.data() +
                       static_cast<std::size_t>(info.output_scanline) * info.output_width;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

bool IsLargePhoto(std::span<const std::uint8_t> file) {
    jpeg_decompress_struct info{};
    JpegFailure failure{};
    info.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = OnJpegError;
    failure.manager.emit_message = OnJpegWarning;
    if (setjmp(failure.jump) != 0) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&info, TRUE);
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
