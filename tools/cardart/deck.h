#pragma once

#include "canvas.h"
#include "pixelmap.h"

#include <vector>

constexpr int CardWidth = 71;
constexpr int CardHeight = 96;

// The ids of the set, in the order the contact sheet shows them.
std::vector<int> pictureIds();

// Composes the picture of id from the drawings of the sources.
Canvas composePicture(int id, const PixelMaps &maps);
