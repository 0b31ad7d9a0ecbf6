/*
 * Serialises a canvas into bitmap bytes and writes byte vectors to disk. The header goes out field
 * by field through the little-endian helpers, so the bytes depend on neither struct padding nor
 * the host's byte order.
 */
#include "dib.h"

#include "palette.h"

#include <fstream>
#include <stdexcept>

namespace
{

void put16(std::vector<unsigned char> &out, unsigned value)
{
    out.push_back(static_cast<unsigned char>(value & 0xff));
    out.push_back(static_cast<unsigned char>((value >> 8) & 0xff));
}

void put32(std::vector<unsigned char> &out, unsigned value)
{
    put16(out, value & 0xffff);
    put16(out, value >> 16);
}

} // namespace

std::vector<unsigned char> dibBytes(const Canvas &picture)
{
    // Rows are padded to a multiple of four bytes: 71 pixels take 284 bits, rounded up to 36
    // bytes, so 96 rows make 3,456.
    const unsigned rowBytes = (unsigned(picture.width) * 4 + 31) / 32 * 4;
    const unsigned imageSize = rowBytes * unsigned(picture.height);
    std::vector<unsigned char> out;
    put32(out, 40);
    put32(out, unsigned(picture.width));
    put32(out, unsigned(picture.height)); // positive: the rows are stored bottom-up
    put16(out, 1);
    put16(out, 4);
    put32(out, 0);
    put32(out, imageSize);
    put32(out, 0);
    put32(out, 0);
    put32(out, 16);
    put32(out, 16);
    for (const Rgb &c : palette) {
        out.push_back(c.blue);
        out.push_back(c.green);
        out.push_back(c.red);
        out.push_back(0);
    }
    for (int y = picture.height - 1; y >= 0; --y) {
        const std::size_t row = out.size();
        out.resize(row + rowBytes, 0);
        // The row starts zeroed because pixels are OR-ed in, two to a byte with even x in the high
        // half: 9 then 15 gives 0x9F. An odd width leaves the last low half 0.
        for (int x = 0; x < picture.width; ++x)
            out[row + std::size_t(x / 2)] |= picture.at(x, y) << (x % 2 ? 0 : 4);
    }
    return out;
}

void writeFile(const std::string &path, const std::vector<unsigned char> &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}
