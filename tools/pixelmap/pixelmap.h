#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// A drawing read from a text pixel map: one palette index per pixel, or one of the two marks
// below that are resolved when the drawing is stamped.
//
// The notation, for the card pictures and the icon alike: a drawing is a line "= name"
// followed by its rows, one character per pixel; a blank line or a line starting with ';'
// (a comment) ends it. A letter names a colour of the palette (palette.h), '#' is ink,
// '.' is left clear. In the card pictures' sources a line "+ piece x y" in a drawing lays the
// drawing named piece over it with its top left corner at (x, y), after the rows and in the
// order of those lines, so that a part several drawings share is drawn once.
struct PixelMap {
    struct Placement {
        std::string piece;
        int x;
        int y;
    };

    static constexpr std::int8_t Clear = -1; // leaves what is underneath
    static constexpr std::int8_t Ink = -2;   // the colour of the card's suit or back

    int width = 0;
    int height = 0;
    int line = 0; // of its "= name" line, for reporting what is wrong with it
    std::vector<std::int8_t> pixels;
    std::vector<Placement> placements;

    std::int8_t at(int x, int y) const { return pixels[std::size_t(y * width + x)]; }
};

// Found by a view of the name: a name built for one look-up need not outlive it, and the drawing
// returned plainly belongs to the maps.
using PixelMaps = std::map<std::string, PixelMap, std::less<>>;

// Reads every "= name" block of a source file into maps; throws std::runtime_error naming
// the file and line of anything it cannot read.
void readPixelMaps(const std::string &path, PixelMaps &maps);

// The drawing of that name; throws if the sources lack it.
const PixelMap &pixelMap(const PixelMaps &maps, std::string_view name);
