/*
 * Calls the PNG and JPEG decoding module through function pointers looked up by name. The three
 * public functions get them from LoadDecoders, which keeps one table for the whole process. The
 * two decoding calls then pass Into(image) as the place for the pixels and a local buffer for the
 * error text, and Decoded turns the C result into a bool, an image and a cause.
 */
#include "png_jpeg_client.h"

#include <cerrno>
#include <new>

#include "module_loader.h"
#include "png_jpeg_module.h"
#include "translated_text.h"

namespace {

struct Decoders {
    LoadedModule module;
    decltype(VantrelDecodePng)* decodePng = nullptr;
    decltype(VantrelDecodeJpeg)* decodeJpeg = nullptr;
    decltype(VantrelIsLargePhoto)* isLargePhoto = nullptr;
};

const Decoders* LoadDecoders(std::string& cause) {
    static Decoders decoders;
    // decodePng doubles as the ready flag: it is looked up last, once the other two are found, so
    // a non-null value means a complete table. While it is null, each call tries the loading
    // again.
    if (decoders.decodePng == nullptr && decoders.module.Load(pngJpegModule)) {
        const LoadedModule& module = decoders.module;
        decoders.decodeJpeg = module.Find<decltype(VantrelDecodeJpeg)>("VantrelDecodeJpeg");
        decoders.isLargePhoto = module.Find<decltype(VantrelIsLargePhoto)>("VantrelIsLargePhoto");
        if (decoders.decodeJpeg != nullptr && decoders.isLargePhoto != nullptr) {
            decoders.decodePng = module.Find<decltype(VantrelDecodePng)>("VantrelDecodePng");
        }
    }
    if (decoders.decodePng == nullptr) {
        const FailureCause unavailable = decoders.module.Unavailable(pngJpegModule);
        cause = unavailable.error == ENOMEM ? std::string(Translated("out of memory"))
                                            : unavailable.Reason();
        return nullptr;
    }
    return &decoders;
}

bool Decoded(int result, GreyImage& image, const char* text, std::string& cause) {
    if (result == 0) {
        cause = text;
        // The decoder may have sized and partly filled the image before it failed.
        image = {};
        return false;
    }
    return true;
}

}  // namespace

bool DecodePngInModule(std::span<const std::uint8_t> file, GreyImage& image, std::string& cause) {
    image = {};
    const Decoders* decoders = LoadDecoders(cause);
    if (decoders == nullptr) {
        return false;
    }
    char text[512] = "";
    return Decoded(decoders->decodePng(file.data(), file.size(), Into(image), text, sizeof text),
                   image, text, cause);
}

bool DecodeJpegInModule(std::span<const std::uint8_t> file, bool half, GreyImage& image,
                        std::string& cause) {
    image = {};
    const Decoders* decoders = LoadDecoders(cause);
    if (decoders == nullptr) {
        return false;
    }
    char text[512] = "";
    return Decoded(decoders->decodeJpeg(file.data(), file.size(), half ? 1 : 0, Into(image), text,
                                        sizeof text),
                   image, text, cause);
}

bool IsLargePhotoInModule(std::span<const std::uint8_t> file) {
    if (file.size() < 3 || file[0] != 0xFF || file[1] != 0xD8 || file[2] != 0xFF) {
        return false;
    }
    // The cause is dropped: a module that cannot be loaded gives the same answer as a small
    // picture.
    std::string cause;
    const Decoders* decoders = LoadDecoders(cause);
    return decoders != nullptr && decoders->isLargePhoto(file.data(), file.size()) != 0;
}
