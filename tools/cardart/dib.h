#pragma once

#include "canvas.h"

#include <string>
#include <vector>

// The picture as a headerless device-independent bitmap: information header, palette and
// 4-bit rows from the bottom up, 3,560 bytes for a card.
std::vector<unsigned char> dibBytes(const Canvas &picture);

void writeFile(const std::string &path, const std::vector<unsigned char> &bytes);
