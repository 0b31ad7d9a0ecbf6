#pragma once

#include "canvas.h"

#include <string>
#include <vector>

// The picture as a headerless device-independent bitmap: information header, palette and
// 4-bit rows from the bottom up, 3,560 bytes for a card. Written by hand because Qt's BMP
// writer cannot give these bytes: it writes 3937 pixels per metre where the set holds 0 (the
// picture test checks both fields).
std::vector<unsigned char> dibBytes(const Canvas &picture);

void writeFile(const std::string &path, const std::vector<unsigned char> &bytes);
