// The restore module's side of the page module (vantrel_pages.so): loaded
// the first time a document or an image of a less common format is read.
#pragma once

#include <span>
#include <string>

#include "bmp_reader.h"
#include "page_rendering.h"

struct PageModule {
    decltype(&VantrelDrawPages) drawPages = nullptr;
    decltype(&VantrelDecodeImage) decodeImage = nullptr;
};

// The module's functions; null (with `cause`) when it cannot be loaded.
const PageModule* LoadPageModule(std::string& cause);

// An image of a format GdkPixbuf reads (not PNG or JPEG), through the page
// module, refused above maxImagePixels before its pixels are allocated.
bool DecodeOtherImage(std::span<const std::uint8_t> file, GreyImage& image, std::string& cause);
