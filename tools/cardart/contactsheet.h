#pragma once

#include "pixelmap.h"

#include <vector>

// All pictures of the set on one indexed-colour PNG, each labelled by its id: first at their
// own size, then three times larger with every pixel a 3 x 3 square.
std::vector<unsigned char> contactSheetPng(const PixelMaps &maps);
