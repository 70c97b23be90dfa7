// Drawing a finished module matrix with characters for a terminal: each line
// holds two rows of modules as half blocks (U+2580 upper, U+2584 lower, U+2588
// full), the quiet zone of `layout.margin` modules included.
//
// The light modules are the ones drawn, so on the usual terminal with light
// text on a dark ground the symbol shows dark on light, as a phone's reader
// wants it. The ANSI type sets those colours itself (white on black) and
// shows the same on any terminal.
#pragma once

#include <cstdint>

#include "image_type.h"
#include "module_matrix.h"

class ImageSink;

bool WriteHalfBlockText(const ModuleMatrix& modules, std::int32_t symbolSize,
                        const ImageLayout& layout, bool ansiColours, ImageSink& sink);
