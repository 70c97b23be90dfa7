// Writing a finished module matrix as an SVG image: one path of the dark
// modules' runs along each row (svg_run_path.h), a module one unit of the
// view box, the quiet zone of `layout.margin` modules inside it on a white
// ground. The runs meet exactly on whole units and are drawn with crisp
// edges, so no viewer shows a seam between neighbouring modules. The image is
// `layout.moduleSize` pixels per module wide, or in millimetres when
// `layout.dpi` is given.
#pragma once

#include <cstdint>

#include "image_type.h"
#include "module_matrix.h"

class ImageSink;

bool WriteSvgImage(const ModuleMatrix& modules, std::int32_t symbolSize, const ImageLayout& layout,
                   ImageSink& sink);
