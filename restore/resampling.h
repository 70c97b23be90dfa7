// Copies of a grey image for the symbol search: enlarged by bicubic
// interpolation, halved, inverted.
#pragma once

#include "bmp_reader.h"

// Scaled by numerator / denominator (above 1) with the Catmull-Rom cubic, which
// keeps module edges sharp where bilinear interpolation blurs them.
GreyImage Enlarged(const GreyImage& image, int numerator, int denominator);

// Half the width and height, each pixel the mean of four.
GreyImage Halved(const GreyImage& image);

// Dark for light: a light-on-dark symbol becomes an ordinary one.
GreyImage Inverted(const GreyImage& image);
