// Builds the program icon from its pixel maps: the three icon images and the icon group as raw
// resource data for the resource script, the same images as an .ico file, and PNG renderings
// for the desktop.
//
//   iconart window32.txt window16.txt outdir
//
// Each file holds one drawing in the card sources' notation (tools/pixelmap), named window32
// and window16; '.' is transparent, and an icon has no ink. The 2-colour image is derived
// from the 32-pixel map, so the drawing is edited in two places only.

#include "palette.h"
#include "pixelmap.h"

#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QString>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

namespace
{

constexpr int transparent = -1;

// Icons keep the order of the 16-colour icon palette, grey at 7 and silver at 8, where the
// card pictures (palette.h) have silver first; the icon's bytes are compared by the tests, so
// each keeps its own, and a map's letters are matched to this one by colour.
constexpr std::array<QRgb, 16> palette16 = {
    qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
    qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(128, 128, 128),
    qRgb(192, 192, 192), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
    qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
constexpr std::array<QRgb, 2> palette2 = {qRgb(0, 0, 0), qRgb(255, 255, 255)};

struct IconMap {
    int size = 0;
    std::vector<int> pixels; // row by row from the top, palette index or transparent
    int at(int x, int y) const { return pixels[y * size + x]; }
};

[[noreturn]] void fail(const QString &message)
{
    std::fprintf(stderr, "iconart: %s\n", qPrintable(message));
    std::exit(1);
}

int iconIndex(std::int8_t pixel)
{
    const Rgb c = palette[std::size_t(pixel)];
    for (std::size_t n = 0; n < palette16.size(); ++n)
        if (palette16[n] == qRgb(c.red, c.green, c.blue))
            return int(n);
    return transparent; // not reached: both palettes hold the same sixteen colours
}

IconMap readMap(const std::string &path, const std::string &name, int size)
{
    PixelMaps maps;
    try {
        readPixelMaps(path, maps); // reports the file and line of what it cannot read
    } catch (const std::exception &e) {
        fail(QString::fromStdString(e.what()));
    }
    const auto found = maps.find(name);
    if (found == maps.end())
        fail(QString::fromStdString(path + ": no drawing named " + name));
    const PixelMap &map = found->second;
    const QString where = QString::fromStdString(path + ':' + std::to_string(map.line) + ": ");
    if (!map.placements.empty())
        fail(where +
             QStringLiteral("%1 places pieces, which an icon map does not").arg(name.c_str()));
    if (map.width != size || map.height != size)
        fail(where + QStringLiteral("%1 is not %2 by %2 pixels").arg(name.c_str()).arg(size));
    IconMap icon{size, {}};
    for (const std::int8_t p : map.pixels) {
        if (p == PixelMap::Ink)
            fail(where + QStringLiteral("an icon has no ink: '#' in %1").arg(name.c_str()));
        icon.pixels.push_back(p == PixelMap::Clear ? transparent : iconIndex(p));
    }
    return icon;
}

// Black and white only: the light colours (cyan title bar, silver, white) become white, the
// outline and the shadow black. Around the drawing the image is opaque white.
IconMap monochrome(const IconMap &map)
{
    IconMap mono = map;
    for (int &p : mono.pixels) {
        if (p == transparent)
            p = 1;
        else
            p = qGray(palette16[p]) >= 160 ? 1 : 0;
    }
    return mono;
}

void put16(QByteArray &out, unsigned v)
{
    out.append(char(v & 0xff));
    out.append(char((v >> 8) & 0xff));
}

void put32(QByteArray &out, std::uint32_t v)
{
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

// An icon image as Windows keeps it: BITMAPINFOHEADER with the height of colour pixels and mask
// together, the palette, the colour pixels and the AND mask, rows bottom up, each padded to four
// bytes. Transparent pixels are black in the colour pixels and set in the mask.
template <std::size_t N>
QByteArray iconImage(const IconMap &map, int bitsPerPixel, const std::array<QRgb, N> &palette)
{
    const int colourStride = (map.size * bitsPerPixel + 31) / 32 * 4;
    const int maskStride = (map.size + 31) / 32 * 4;
    const int imageBytes = (colourStride + maskStride) * map.size;

    QByteArray out;
    put32(out, 40);
    put32(out, map.size);
    put32(out, map.size * 2);
    put16(out, 1); // planes
    put16(out, bitsPerPixel);
    put32(out, 0); // no compression
    put32(out, imageBytes);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    for (const QRgb c : palette) {
        out.append(char(qBlue(c)));
        out.append(char(qGreen(c)));
        out.append(char(qRed(c)));
        out.append('\0');
    }

    QByteArray colour(colourStride * map.size, '\0');
    QByteArray mask(maskStride * map.size, '\0');
    const int perByte = 8 / bitsPerPixel;
    for (int y = 0; y < map.size; ++y) {
        const int row = map.size - 1 - y;
        for (int x = 0; x < map.size; ++x) {
            const int p = map.at(x, y);
            if (p == transparent) {
                mask[row * maskStride + x / 8] |= char(0x80 >> (x % 8));
                continue;
            }
            const int shift = (perByte - 1 - x % perByte) * bitsPerPixel;
            colour[row * colourStride + x / perByte] |= char(p << shift);
        }
    }
    out += colour;
    out += mask;
    return out;
}

struct Image {
    int id;
    int size;
    int colours;
    int bitsPerPixel;
    QByteArray data;
};

// GRPICONDIR with one GRPICONDIRENTRY per image; the .ico file has the same directory with
// file offsets in place of the resource ids.
QByteArray directory(const std::vector<Image> &images, bool forFile)
{
    QByteArray out;
    put16(out, 0);
    put16(out, 1); // icon
    put16(out, unsigned(images.size()));
    std::uint32_t offset = 6 + 16 * std::uint32_t(images.size());
    for (const Image &image : images) {
        out.append(char(image.size));
        out.append(char(image.size));
        out.append(char(image.colours));
        out.append('\0');
        put16(out, 1); // planes
        put16(out, image.bitsPerPixel);
        put32(out, std::uint32_t(image.data.size()));
        if (forFile) {
            put32(out, offset);
            offset += std::uint32_t(image.data.size());
        } else {
            put16(out, image.id);
        }
    }
    return out;
}

void writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        fail(path + QStringLiteral(": cannot write"));
}

void writePng(const QString &path, const IconMap &map)
{
    QImage image(map.size, map.size, QImage::Format_ARGB32);
    for (int y = 0; y < map.size; ++y)
        for (int x = 0; x < map.size; ++x) {
            const int p = map.at(x, y);
            image.setPixel(x, y, p == transparent ? qRgba(0, 0, 0, 0) : palette16[p]);
        }
    if (!image.save(path, "PNG"))
        fail(path + QStringLiteral(": cannot write"));
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 4)
        fail(QStringLiteral("usage: iconart window32.txt window16.txt outdir"));
    const IconMap map32 = readMap(argv[1], "window32", 32);
    const IconMap map16 = readMap(argv[2], "window16", 16);
    const QString outDir = QString::fromLocal8Bit(argv[3]) + u'/';

    const std::vector<Image> images = {
        {30001, 32, 2, 1, iconImage(monochrome(map32), 1, palette2)},
        {30002, 32, 16, 4, iconImage(map32, 4, palette16)},
        {30003, 16, 16, 4, iconImage(map16, 4, palette16)},
    };
    QByteArray ico = directory(images, true);
    for (const Image &image : images) {
        writeFile(outDir + QStringLiteral("icon%1.bin").arg(image.id), image.data);
        ico += image.data;
    }
    writeFile(outDir + QStringLiteral("icongroup.bin"), directory(images, false));
    writeFile(outDir + QStringLiteral("tressac.ico"), ico);
    writePng(outDir + QStringLiteral("tressac-32.png"), map32);
    writePng(outDir + QStringLiteral("tressac-16.png"), map16);
    return 0;
}
