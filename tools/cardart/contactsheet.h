#pragma once

#include "pixelmap.h"

#include <QImage>

// All pictures of the set on one indexed-colour image, each labelled by its id: first at their
// own size, then three times larger with every pixel a 3 x 3 square.
QImage contactSheet(const PixelMaps &maps);
