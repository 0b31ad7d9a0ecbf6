#include "cardpictures.h"
#include "form1.h"

#include <QFile>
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

constexpr int pictureBytes = 3560;
constexpr int paletteEnd = 40 + 16 * 4;

// The set stores bare bitmaps, as the executable's resources would; the BMP reader wants the
// 14-byte file header in front, whose one real field is where the pixels start.
QByteArray bmpFile(const QByteArray &dib)
{
    QByteArray file(14, '\0');
    file[0] = 'B';
    file[1] = 'M';
    qToLittleEndian<quint32>(quint32(file.size() + dib.size()), file.data() + 2);
    qToLittleEndian<quint32>(quint32(file.size() + paletteEnd), file.data() + 10);
    return file + dib;
}

} // namespace

QImage Form1::LoadPicture(int id)
{
    Q_ASSERT_X(CardPictures::exists(id), "LoadPicture", "no card picture has this id");
    QFile resource(QStringLiteral(":/cards/%1").arg(id));
    if (!CardPictures::exists(id) || !resource.open(QIODevice::ReadOnly)) {
        qWarning("LoadPicture: no card picture has the id %d", id);
        return {};
    }
    const QByteArray dib = resource.readAll();
    QImage picture;
    if (dib.size() != pictureBytes || !picture.loadFromData(bmpFile(dib), "BMP")) {
        qWarning("LoadPicture: the card picture %d cannot be read", id);
        return {};
    }
    picture.setText(QStringLiteral("Description"), CardPictures::accessibleName(id));
    return picture;
}
