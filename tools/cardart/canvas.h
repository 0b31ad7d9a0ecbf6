#pragma once

#include "pixelmap.h"

#include <cstdint>
#include <vector>

// Palette indices of the colours the composition names itself.
enum Colour : std::uint8_t {
    Black = 0,
    Green = 2,
    Navy = 4,
    Silver = 7,
    Red = 9,
    Yellow = 11,
    Blue = 12,
    White = 15,
};

// A picture being composed, one palette index per pixel, row 0 at the top.
struct Canvas {
    int width;
    int height;
    std::vector<std::uint8_t> pixels;

    Canvas(int w, int h, std::uint8_t fill) : width(w), height(h), pixels(std::size_t(w * h), fill)
    {
    }

    std::uint8_t at(int x, int y) const { return pixels[std::size_t(y * width + x)]; }
    void set(int x, int y, std::uint8_t colour)
    {
        if (x >= 0 && y >= 0 && x < width && y < height)
            pixels[std::size_t(y * width + x)] = colour;
    }

    // Draws map with its top left corner at (x, y); turned, it is drawn a half turn round
    // in the same box, which is how the lower half of a card repeats the upper.
    void stamp(const PixelMap &map, int x, int y, std::uint8_t ink, bool turned = false)
    {
        for (int j = 0; j < map.height; ++j)
            for (int i = 0; i < map.width; ++i) {
                const std::int8_t p =
                    turned ? map.at(map.width - 1 - i, map.height - 1 - j) : map.at(i, j);
                if (p != PixelMap::Clear)
                    set(x + i, y + j, p == PixelMap::Ink ? ink : std::uint8_t(p));
            }
    }
};
