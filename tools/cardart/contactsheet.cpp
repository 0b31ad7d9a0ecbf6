#include "contactsheet.h"

#include "deck.h"
#include "palette.h"

#include <QList>

#include <algorithm>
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

QImage indexedImage(const Canvas &sheet)
{
    QImage image(sheet.width, sheet.height, QImage::Format_Indexed8);
    QList<QRgb> colours;
    for (const Rgb &c : palette)
        colours.append(qRgb(c.red, c.green, c.blue));
    image.setColorTable(colours);
    for (int y = 0; y < sheet.height; ++y)
        std::copy_n(sheet.pixels.begin() + y * sheet.width, sheet.width, image.scanLine(y));
    return image;
}

} // namespace

QImage contactSheet(const PixelMaps &maps)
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
    return indexedImage(sheet);
}
