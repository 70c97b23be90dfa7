// Counting the symbols an image shows by their finder patterns alone, to tell
// "a symbol is there but could not be read" from "no symbol": zxing-cpp 1.4
// reports nothing of a symbol it located but could not decode.
#pragma once

#include "bmp_reader.h"

// Symbols whose three finder patterns (the 1:1:3:1:1 squares at three corners,
// across and down) are in the image: three such squares of one size at the
// corners of a right isosceles triangle 14 to 170 modules a side, each square
// counted for one symbol only.
int SymbolsSeen(const GreyImage& image);
