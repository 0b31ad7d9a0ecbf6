#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// A drawing read from a text pixel map: one palette index per pixel, or one of the two marks
// below that are resolved when the drawing is stamped.
//
// The notation, for the card pictures and the icon alike: a drawing is a line "= name"
// followed by its rows, one character per pixel; a blank line or a line starting with ';'
// (a comment) ends it. A letter names a colour of the palette (palette.h), '#' is ink,
// '.' is left clear.
struct PixelMap {
    static constexpr std::int8_t Clear = -1; // leaves what is underneath
    static constexpr std::int8_t Ink = -2;   // the colour of the card's suit or back

    int width = 0;
    int height = 0;
    int line = 0; // of its "= name" line, for reporting what is wrong with it
    std::vector<std::int8_t> pixels;

    std::int8_t at(int x, int y) const { return pixels[std::size_t(y * width + x)]; }
};

using PixelMaps = std::map<std::string, PixelMap>;

// Reads every "= name" block of a source file into maps; throws std::runtime_error naming
// the file and line of anything it cannot read.
void readPixelMaps(const std::string &path, PixelMaps &maps);

// The drawing of that name; throws if the sources lack it.
const PixelMap &pixelMap(const PixelMaps &maps, const std::string &name);
