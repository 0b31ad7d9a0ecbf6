/*
 * Parses text drawings into the caller's map and looks them up by name. The reader goes line by
 * line, holding the open drawing while pixel rows and placements are added to it. Placements are
 * only recorded here, so a piece may be defined later or in another file.
 */
#include "pixelmap.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace
{

// One letter per palette index, in palette order, chosen to be read as the colour's name.
constexpr std::string_view letters = "KMGONPTSERLYBFCW";

// Returns -3 for an unknown character, distinct from Clear, Ink and the indices 0 to 15; addRow
// turns it into an error.
std::int8_t pixelOf(char c)
{
    if (c == '.')
        return PixelMap::Clear;
    if (c == '#')
        return PixelMap::Ink;
    const auto index = letters.find(c);
    if (index == std::string_view::npos)
        return -3;
    return std::int8_t(index);
}

std::runtime_error sourceError(const std::string &path, int line, const std::string &what)
{
    return std::runtime_error(path + ":" + std::to_string(line) + ": " + what);
}

void addRow(PixelMap &map, const std::string &row, const std::string &path, int line)
{
    // Equal row widths keep the pixel count at width times height, which PixelMap::at relies on;
    // the first row sets the width.
    if (map.height > 0 && int(row.size()) != map.width)
        throw sourceError(path, line, "row width differs from the first row");
    map.width = int(row.size());
    for (char c : row) {
        const std::int8_t pixel = pixelOf(c);
        if (pixel == -3)
            throw sourceError(path, line, std::string("unknown pixel '") + c + "'");
        map.pixels.push_back(pixel);
    }
    ++map.height;
}

} // namespace

void readPixelMaps(const std::string &path, PixelMaps &maps)
{
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::string line;
    // Null between drawings, so a row after a blank or comment line is refused. Later insertions
    // leave the pointer valid, as std::map does not move its elements.
    PixelMap *current = nullptr;
    for (int number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == ';') {
            current = nullptr;
            continue;
        }
        if (line[0] == '=') {
            const std::string name = line.substr(line.find_first_not_of("= "));
            // The map may already hold drawings from earlier files, so names must be unique across
            // all of them.
            if (maps.count(name))
                throw sourceError(path, number, "second drawing named " + name);
            current = &maps[name];
            current->line = number;
            continue;
        }
        if (!current)
            throw sourceError(path, number, "pixel row outside a drawing");
        if (line[0] == '+') {
            std::istringstream words(line.substr(1));
            PixelMap::Placement placement;
            // Skipping trailing blanks must reach the end of the line: "+ hat 3 4 5" is refused
            // because the 5 remains.
            if (!(words >> placement.piece >> placement.x >> placement.y) ||
                !(words >> std::ws).eof())
                throw sourceError(path, number, "a placement is \"+ piece x y\"");
            current->placements.push_back(placement);
            continue;
        }
        addRow(*current, line, path, number);
    }
}

const PixelMap &pixelMap(const PixelMaps &maps, std::string_view name)
{
    const auto found = maps.find(name);
    if (found == maps.end())
        throw std::runtime_error("no drawing named " + std::string(name));
    return found->second;
}
