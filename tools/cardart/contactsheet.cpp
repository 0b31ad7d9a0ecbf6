#include "contactsheet.h"

#include "deck.h"
#include "palette.h"

#include <array>
#include <string>

namespace
{

// The sheet's own 3 x 5 digits for the labels, so that it needs no font.
const std::array<const char *, 10> digits = {
    "###"
    "#.#"
    "#.#"
    "#.#"
    "###",
    ".#."
    "##."
    ".#."
    ".#."
    "###",
    "###"
    "..#"
    "###"
    "#.."
    "###",
    "###"
    "..#"
    ".##"
    "..#"
    "###",
    "#.#"
    "#.#"
    "###"
    "..#"
    "..#",
    "###"
    "#.."
    "###"
    "..#"
    "###",
    "###"
    "#.."
    "###"
    "#.#"
    "###",
    "###"
    "..#"
    ".#."
    ".#."
    ".#.",
    "###"
    "#.#"
    "###"
    "#.#"
    "###",
    "###"
    "#.#"
    "###"
    "..#"
    "###",
};

constexpr std::uint8_t sheetGround = 7; // silver, so the white cards and their outline show

void drawLabel(Canvas &sheet, int id, int x, int y, int scale)
{
    const std::string text = std::to_string(id);
    for (std::size_t n = 0; n < text.size(); ++n) {
        const char *glyph = digits[std::size_t(text[n] - '0')];
        for (int j = 0; j < 5 * scale; ++j)
            for (int i = 0; i < 3 * scale; ++i)
                if (glyph[(j / scale) * 3 + i / scale] == '#')
                    sheet.set(x + int(n) * 4 * scale + i, y + j, Black);
    }
}

void drawPicture(Canvas &sheet, const Canvas &picture, int x, int y, int scale)
{
    for (int j = 0; j < picture.height * scale; ++j)
        for (int i = 0; i < picture.width * scale; ++i)
            sheet.set(x + i, y + j, picture.at(i / scale, j / scale));
}

struct Grid {
    int scale;
    int columns;
    int top;
    int cellWidth() const { return CardWidth * scale + 4 * scale; }
    int cellHeight() const { return CardHeight * scale + 8 * scale; }
    int height(int count) const { return (count + columns - 1) / columns * cellHeight(); }
};

void drawGrid(Canvas &sheet, const Grid &grid, const std::vector<Canvas> &pictures,
              const std::vector<int> &ids)
{
    constexpr int margin = 8;
    for (std::size_t n = 0; n < ids.size(); ++n) {
        const int x = margin + int(n) % grid.columns * grid.cellWidth();
        const int y = grid.top + int(n) / grid.columns * grid.cellHeight();
        drawPicture(sheet, pictures[n], x, y, grid.scale);
        drawLabel(sheet, ids[n], x, y + CardHeight * grid.scale + grid.scale, grid.scale);
    }
}

unsigned crc32(const std::vector<unsigned char> &bytes, std::size_t from)
{
    unsigned crc = 0xffffffffu;
    for (std::size_t n = from; n < bytes.size(); ++n) {
        crc ^= bytes[n];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void putBig32(std::vector<unsigned char> &out, unsigned value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>((value >> shift) & 0xff));
}

void putChunk(std::vector<unsigned char> &png, const char *type,
              const std::vector<unsigned char> &data)
{
    putBig32(png, unsigned(data.size()));
    const std::size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    putBig32(png, crc32(png, start));
}

// A zlib stream of stored blocks: no compression, which keeps the writer a few lines long.
std::vector<unsigned char> zlibStored(const std::vector<unsigned char> &raw)
{
    std::vector<unsigned char> out = {0x78, 0x01};
    std::size_t done = 0;
    do {
        const std::size_t length = std::min<std::size_t>(raw.size() - done, 65535);
        out.push_back(done + length == raw.size() ? 1 : 0);
        out.push_back(static_cast<unsigned char>(length & 0xff));
        out.push_back(static_cast<unsigned char>(length >> 8));
        out.push_back(static_cast<unsigned char>(~length & 0xff));
        out.push_back(static_cast<unsigned char>((~length >> 8) & 0xff));
        out.insert(out.end(), raw.begin() + std::ptrdiff_t(done),
                   raw.begin() + std::ptrdiff_t(done + length));
        done += length;
    } while (done < raw.size());
    unsigned a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    putBig32(out, (b << 16) | a);
    return out;
}

std::vector<unsigned char> png(const Canvas &sheet)
{
    std::vector<unsigned char> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<unsigned char> header;
    putBig32(header, unsigned(sheet.width));
    putBig32(header, unsigned(sheet.height));
    header.insert(header.end(), {8, 3, 0, 0, 0}); // 8-bit palette indices
    putChunk(out, "IHDR", header);
    std::vector<unsigned char> colours;
    for (const Rgb &c : palette)
        colours.insert(colours.end(), {c.red, c.green, c.blue});
    putChunk(out, "PLTE", colours);
    std::vector<unsigned char> raw;
    for (int y = 0; y < sheet.height; ++y) {
        raw.push_back(0);
        raw.insert(raw.end(), sheet.pixels.begin() + y * sheet.width,
                   sheet.pixels.begin() + (y + 1) * sheet.width);
    }
    putChunk(out, "IDAT", zlibStored(raw));
    putChunk(out, "IEND", {});
    return out;
}

} // namespace

std::vector<unsigned char> contactSheetPng(const PixelMaps &maps)
{
    const std::vector<int> ids = pictureIds();
    std::vector<Canvas> pictures;
    for (int id : ids)
        pictures.push_back(composePicture(id, maps));
    constexpr int margin = 8;
    const Grid small{1, 13, margin};
    const Grid large{3, 13, margin + small.height(int(ids.size())) + margin};
    Canvas sheet(2 * margin + large.columns * large.cellWidth(),
                 large.top + large.height(int(ids.size())) + margin, sheetGround);
    drawGrid(sheet, small, pictures, ids);
    drawGrid(sheet, large, pictures, ids);
    return png(sheet);
}
