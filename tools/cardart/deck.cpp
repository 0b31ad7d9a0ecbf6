#include "deck.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

const char *const suitNames[] = {"", "diamond", "heart", "spade", "club"};
const char *const rankNames[] = {"",  "A", "2", "3",  "4", "5", "6",
                                 "7", "8", "9", "10", "J", "Q", "K"};

// The index column: the rank and the small suit symbol are centred on this x.
constexpr int indexCentre = 7;
constexpr int indexTop = 4;

// Pips stand in three columns and on thirteen rows, so that halves, thirds, quarters and
// sixths of the pip field all fall on whole pixels; row 6 is the middle of the card.
constexpr int pipColumns[] = {20, 35, 50};
constexpr int pipRows = 13;
constexpr int pipRowTwiceCentre(int row)
{
    return 35 + 10 * row;
}

// The court panel's black frame, its inner area split into two halves of one drawing.
constexpr int panelLeft = 13;
constexpr int panelTop = 8;
constexpr int panelRight = CardWidth - 1 - panelLeft;
constexpr int panelBottom = CardHeight - 1 - panelTop;

// Backs: the pattern's panel inside a white margin of two pixels within the outline.
constexpr int backLeft = 3;
constexpr int backTop = 3;
constexpr int backWidth = CardWidth - 2 * backLeft;
constexpr int backHeight = CardHeight - 2 * backTop;

// A box of size w x h at (x, y) turned half a turn about the card's centre.
int turnedX(int x, int w)
{
    return CardWidth - x - w;
}
int turnedY(int y, int h)
{
    return CardHeight - y - h;
}

void stampWithTurn(Canvas &card, const PixelMap &map, int x, int y, std::uint8_t ink)
{
    card.stamp(map, x, y, ink);
    card.stamp(map, turnedX(x, map.width), turnedY(y, map.height), ink, true);
}

// Rounds a box off by its three corner pixels on each corner, the same curve as the card's.
void roundCorners(Canvas &card, int left, int top, int right, int bottom, std::uint8_t colour)
{
    for (const auto &[x, y] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{0, 1}}) {
        card.set(left + x, top + y, colour);
        card.set(right - x, top + y, colour);
        card.set(left + x, bottom - y, colour);
        card.set(right - x, bottom - y, colour);
    }
}

void outlineBox(Canvas &card, int left, int top, int right, int bottom, std::uint8_t colour)
{
    for (int x = left; x <= right; ++x) {
        card.set(x, top, colour);
        card.set(x, bottom, colour);
    }
    for (int y = top; y <= bottom; ++y) {
        card.set(left, y, colour);
        card.set(right, y, colour);
    }
}

Canvas blankCard()
{
    constexpr int right = CardWidth - 1;
    constexpr int bottom = CardHeight - 1;
    Canvas card(CardWidth, CardHeight, White);
    outlineBox(card, 0, 0, right, bottom, Black);
    roundCorners(card, 0, 0, right, bottom, Green);
    for (const auto &[x, y] : {std::pair{1, 1}, std::pair{right - 1, 1}, std::pair{1, bottom - 1},
                               std::pair{right - 1, bottom - 1}})
        card.set(x, y, Black);
    return card;
}

std::string suitMap(int suit, const char *size)
{
    return std::string(suitNames[suit]) + '.' + size;
}

void drawIndex(Canvas &card, int suit, int rank, const PixelMaps &maps, std::uint8_t ink)
{
    const PixelMap &glyph = pixelMap(maps, std::string("rank.") + rankNames[rank]);
    const PixelMap &symbol = pixelMap(maps, suitMap(suit, "small"));
    stampWithTurn(card, glyph, indexCentre - glyph.width / 2, indexTop, ink);
    stampWithTurn(card, symbol, indexCentre - symbol.width / 2, indexTop + glyph.height + 2, ink);
}

// A pip on the lower half is the pip of the mirrored place on the upper half, turned, so
// the card reads the same both ways up; the middle row stays upright.
void drawPip(Canvas &card, const PixelMap &pip, int column, int row, std::uint8_t ink)
{
    const int mirroredRow = row > pipRows / 2 ? pipRows - 1 - row : row;
    const int mirroredColumn = row > pipRows / 2 ? 2 - column : column;
    const int x = pipColumns[mirroredColumn] - (pip.width - 1) / 2;
    const int y = (pipRowTwiceCentre(mirroredRow) - (pip.height - 1)) / 2;
    if (row > pipRows / 2)
        card.stamp(pip, turnedX(x, pip.width), turnedY(y, pip.height), ink, true);
    else
        card.stamp(pip, x, y, ink);
}

void drawPips(Canvas &card, int suit, int rank, const PixelMaps &maps, std::uint8_t ink)
{
    const PixelMap &layout = pixelMap(maps, std::string("layout.") + rankNames[rank]);
    if (layout.width != 3 || layout.height != pipRows)
        throw std::runtime_error(std::string("layout.") + rankNames[rank] + " is not 3 x 13");
    const PixelMap &pip = pixelMap(maps, suitMap(suit, "pip"));
    for (int row = 0; row < pipRows; ++row)
        for (int column = 0; column < 3; ++column)
            if (layout.at(column, row) == PixelMap::Ink)
                drawPip(card, pip, column, row, ink);
}

void drawCentred(Canvas &card, const PixelMap &map, std::uint8_t ink)
{
    card.stamp(map, (CardWidth - map.width) / 2, (CardHeight - map.height) / 2, ink);
}

// The drawing with the pieces it places laid over it, each cut at the drawing's edges; a piece
// first gets its own pieces. Drawing names the drawings being laid, so that a piece that comes
// back to one of them is refused instead of followed for ever.
PixelMap withPieces(const std::string &name, const PixelMaps &maps,
                    std::vector<std::string> &drawing)
{
    if (std::find(drawing.begin(), drawing.end(), name) != drawing.end()) {
        std::string chain;
        for (const std::string &outer : drawing)
            chain += outer + " places ";
        throw std::runtime_error(chain + name + ", which places itself again");
    }
    drawing.push_back(name);
    PixelMap whole = pixelMap(maps, name);
    for (const PixelMap::Placement &placement : whole.placements) {
        const PixelMap piece = withPieces(placement.piece, maps, drawing);
        for (int j = 0; j < piece.height; ++j)
            for (int i = 0; i < piece.width; ++i) {
                const int x = placement.x + i;
                const int y = placement.y + j;
                if (piece.at(i, j) != PixelMap::Clear && x >= 0 && y >= 0 && x < whole.width &&
                    y < whole.height)
                    whole.pixels[std::size_t(y * whole.width + x)] = piece.at(i, j);
            }
    }
    drawing.pop_back();
    return whole;
}

// Each suit's court of a rank is a figure of its own, court.<rank>.<suit>: the upper half of
// the panel, the lower half the same drawing turned.
void drawCourt(Canvas &card, int suit, int rank, const PixelMaps &maps, std::uint8_t ink)
{
    outlineBox(card, panelLeft, panelTop, panelRight, panelBottom, Black);
    const std::string name = std::string("court.") + rankNames[rank] + '.' + suitNames[suit];
    std::vector<std::string> drawing;
    const PixelMap figure = withPieces(name, maps, drawing);
    if (figure.width != panelRight - panelLeft - 1 ||
        figure.height != (panelBottom - panelTop - 1) / 2)
        throw std::runtime_error(name + " is not the upper half of the panel inside its frame");
    stampWithTurn(card, figure, panelLeft + 1, panelTop + 1, ink);
    stampWithTurn(card, pixelMap(maps, suitMap(suit, "pip")), panelLeft + 2, panelTop + 2, ink);
}

Canvas face(int suit, int rank, const PixelMaps &maps)
{
    const std::uint8_t ink = suit <= 2 ? Red : Black;
    Canvas card = blankCard();
    drawIndex(card, suit, rank, maps, ink);
    if (rank == 1)
        drawCentred(card, pixelMap(maps, suitMap(suit, "ace")), ink);
    else if (rank <= 10)
        drawPips(card, suit, rank, maps, ink);
    else
        drawCourt(card, suit, rank, maps, ink);
    return card;
}

// Fills the back's panel with a tile repeated from the panel's centre, so the pattern
// meets the edges alike on all four sides.
void tile(Canvas &card, const PixelMap &tile, std::uint8_t ink)
{
    const int offsetX = (backWidth - tile.width) / 2;
    const int offsetY = (backHeight - tile.height) / 2;
    for (int y = 0; y < backHeight; ++y)
        for (int x = 0; x < backWidth; ++x) {
            const int tx = ((x - offsetX) % tile.width + tile.width) % tile.width;
            const int ty = ((y - offsetY) % tile.height + tile.height) % tile.height;
            const std::int8_t p = tile.at(tx, ty);
            if (p != PixelMap::Clear)
                card.set(backLeft + x, backTop + y, p == PixelMap::Ink ? ink : std::uint8_t(p));
        }
}

// Draws a quarter of a border into all four quarters of the panel, mirrored, so the frame
// is symmetric by construction. The quarter shares the panel's middle column.
void border(Canvas &card, const PixelMap &quarter, std::uint8_t ink)
{
    for (int y = 0; y < quarter.height; ++y)
        for (int x = 0; x < quarter.width; ++x) {
            const std::int8_t p = quarter.at(x, y);
            if (p == PixelMap::Clear)
                continue;
            const std::uint8_t colour = p == PixelMap::Ink ? ink : std::uint8_t(p);
            const int right = backLeft + backWidth - 1 - x;
            const int bottom = backTop + backHeight - 1 - y;
            card.set(backLeft + x, backTop + y, colour);
            card.set(right, backTop + y, colour);
            card.set(backLeft + x, bottom, colour);
            card.set(right, bottom, colour);
        }
}

Canvas back(int design, const PixelMaps &maps)
{
    struct Design {
        const char *tile;
        const char *border;
        std::uint8_t ink;
    };
    static const Design designs[] = {{"back.weave", "back.weave.border", Black},
                                     {"back.trellis", "back.trellis.border", Blue},
                                     {"back.oak", "back.oak.border", Black},
                                     {"back.oak", "back.oak.border", Blue},
                                     {"back.trellis", "back.trellis.border", Red}};
    const Design &d = designs[design - 1];
    Canvas card = blankCard();
    tile(card, pixelMap(maps, d.tile), d.ink);
    border(card, pixelMap(maps, d.border), d.ink);
    roundCorners(card, backLeft, backTop, backLeft + backWidth - 1, backTop + backHeight - 1,
                 White);
    return card;
}

Canvas joker(const PixelMaps &maps)
{
    Canvas card = blankCard();
    drawCentred(card, pixelMap(maps, "joker.jester"), Black);
    const PixelMap &ornament = pixelMap(maps, "joker.ornament");
    stampWithTurn(card, ornament, 3, 3, Black);
    stampWithTurn(card, ornament, CardWidth - 3 - ornament.width, 3, Black);
    return card;
}

} // namespace

std::vector<int> pictureIds()
{
    std::vector<int> ids;
    for (int suit = 1; suit <= 4; ++suit)
        for (int rank = 1; rank <= 13; ++rank)
            ids.push_back(100 * suit + rank);
    for (int design = 1; design <= 5; ++design)
        ids.push_back(500 + design);
    ids.push_back(600);
    return ids;
}

Canvas composePicture(int id, const PixelMaps &maps)
{
    if (id == 600)
        return joker(maps);
    if (id / 100 == 5)
        return back(id % 100, maps);
    return face(id / 100, id % 100, maps);
}
