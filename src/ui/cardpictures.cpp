#include "cardpictures.h"
#include "form1.h"

#include <QResource>
#include <QtEndian>

namespace CardPictures
{

bool exists(int id)
{
    const int rank = id % 100;
    const int block = id / 100;
    if (block >= 1 && block <= 4)
        return rank >= 1 && rank <= 13;
    return (block == 5 && rank >= 1 && rank <= 5) || id == 600;
}

QString accessibleName(int id)
{
    static const char *const ranks[] = {"",  "As", "2", "3",  "4",     "5",    "6",
                                        "7", "8",  "9", "10", "Valet", "Dame", "Roi"};
    static const char *const suits[] = {"", "de carreau", "de cœur", "de pique", "de trèfle"};
    if (id / 100 >= 1 && id / 100 <= 4 && exists(id))
        return QString::fromUtf8(ranks[id % 100]) + u' ' + QString::fromUtf8(suits[id / 100]);
    if (id == 600)
        return QStringLiteral("Joker");
    if (exists(id))
        return QStringLiteral("Dos de carte");
    return {};
}

} // namespace CardPictures

namespace
{

// Every picture of the set is stored the same way: a bare bitmap of 71 by 96 pixels, 4 bits
// each, bottom row first, after a 40-byte header and 16 palette entries (blue, green, red, 0).
constexpr int width = 71;
constexpr int height = 96;
constexpr int headerBytes = 40;
constexpr int paletteEnd = headerBytes + 16 * 4;
constexpr int rowBytes = 36;
constexpr int pictureBytes = paletteEnd + height * rowBytes;

bool isTheSetsLayout(const uchar *dib)
{
    return qFromLittleEndian<quint32>(dib) == headerBytes &&
           qFromLittleEndian<qint32>(dib + 4) == width &&
           qFromLittleEndian<qint32>(dib + 8) == height &&
           qFromLittleEndian<quint16>(dib + 12) == 1 && qFromLittleEndian<quint16>(dib + 14) == 4 &&
           qFromLittleEndian<quint32>(dib + 16) == 0;
}

// Read straight into the indexed image the BMP reader would give (the same format, palette
// and pixels), with no file header made up in front and none of the reader's machinery.
QImage decode(const uchar *dib)
{
    QImage picture(width, height, QImage::Format_Indexed8);
    QList<QRgb> colours(16);
    for (int n = 0; n < 16; ++n) {
        const uchar *entry = dib + headerBytes + 4 * n;
        colours[n] = qRgb(entry[2], entry[1], entry[0]);
    }
    picture.setColorTable(colours);
    uchar *bits = picture.bits();
    for (int y = 0; y < height; ++y) {
        const uchar *row = dib + paletteEnd + (height - 1 - y) * rowBytes;
        uchar *line = bits + y * picture.bytesPerLine();
        for (int x = 0; x + 1 < width; x += 2) {
            line[x] = row[x / 2] >> 4;
            line[x + 1] = row[x / 2] & 0x0f;
        }
        line[width - 1] = row[width / 2] >> 4;
    }
    return picture;
}

} // namespace

QImage Form1::LoadPicture(int id)
{
    Q_ASSERT_X(CardPictures::exists(id), "LoadPicture", "no card picture has this id");
    const QResource resource(QStringLiteral(":/cards/%1").arg(id));
    if (!CardPictures::exists(id) || !resource.isValid()) {
        qWarning("LoadPicture: no card picture has the id %d", id);
        return {};
    }
    const QByteArray dib = resource.uncompressedData();
    const auto *bytes = reinterpret_cast<const uchar *>(dib.constData());
    if (dib.size() != pictureBytes || !isTheSetsLayout(bytes)) {
        qWarning("LoadPicture: the card picture %d cannot be read", id);
        return {};
    }
    QImage picture = decode(bytes);
    picture.setText(CardPictures::nameKey, CardPictures::accessibleName(id));
    return picture;
}
