#pragma once

#include <array>
#include <cstdint>

struct Rgb {
    std::uint8_t red, green, blue;
};

// The sixteen colours every card picture uses, in index order. This is the order the
// pictures' own palettes carry, silver at 7 and grey at 8, as the 16-colour display palette
// has them; the pixel maps' letters name the colours in this order (pixelmap.cpp). The icon
// keeps an order of its own (tools/iconart).
constexpr std::array<Rgb, 16> palette = {{
    {0, 0, 0},
    {128, 0, 0},
    {0, 128, 0},
    {128, 128, 0},
    {0, 0, 128},
    {128, 0, 128},
    {0, 128, 128},
    {192, 192, 192},
    {128, 128, 128},
    {255, 0, 0},
    {0, 255, 0},
    {255, 255, 0},
    {0, 0, 255},
    {255, 0, 255},
    {0, 255, 255},
    {255, 255, 255},
}};
