/*
 * Finds the page module's two entry points on first use, keeps them for later calls, and decodes
 * an image through one of them. DecodeOtherImage passes TakeImage as the callback and its own
 * GreyImage as the context, so the image is filled before decodeImage returns.
 */
#include "page_module.h"

#include <cerrno>

#include "image_decoding.h"
#include "module_loader.h"
#include "translated_text.h"

namespace {

struct LoadedPages {
    LoadedModule module;
    PageModule functions;
};

int TakeImage(void* context, const std::uint8_t* grey, int width, int height) {
    auto* image = static_cast<GreyImage*>(context);
    image->width = width;
    image->height = height;
    // Copied because the pixels last only for this call; width is widened first so that the
    // product is not computed in int.
    image->pixels.assign(grey, grey + static_cast<std::size_t>(width) * height);
    return 1;
}

}  // namespace

const PageModule* LoadPageModule(std::string& cause) {
    static LoadedPages pages;
    if (pages.functions.drawPages == nullptr && pages.module.Load(pageModule)) {
        pages.functions.drawPages =
            pages.module.Find<decltype(VantrelDrawPages)>("VantrelDrawPages");
        pages.functions.decodeImage =
            pages.module.Find<decltype(VantrelDecodeImage)>("VantrelDecodeImage");
        // drawPages doubles as the sign that loading succeeded, so it is cleared when decodeImage
        // is missing: callers get both functions or null.
        if (pages.functions.decodeImage == nullptr) {
            pages.functions.drawPages = nullptr;
        }
    }
    if (pages.functions.drawPages == nullptr) {
        const FailureCause unavailable = pages.module.Unavailable(pageModule);
        cause = unavailable.error == ENOMEM ? std::string(Translated("out of memory"))
                                            : unavailable.Reason();
        return nullptr;
    }
    return &pages.functions;
}

bool DecodeOtherImage(std::span<const std::uint8_t> file, GreyImage& image, std::string& cause) {
    const PageModule* pages = LoadPageModule(cause);
    if (pages == nullptr) {
        return false;
    }
    char text[512] = "";
    if (pages->decodeImage(file.data(), file.size(), maxImagePixels, TakeImage, &image, text,
                           sizeof text) == 0) {
        cause = text;
        image = {};
        return false;
    }
    return true;
}
