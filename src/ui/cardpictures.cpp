#include "cardpictures.h"
#include "form1.h"

#include <QColor>

// Interim stand-in until the drawn set lands: a plain card with its id.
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

QImage Form1::LoadPicture(int id)
{
    QImage picture(71, 96, QImage::Format_RGB32);
    picture.fill(id / 100 == 5 ? Qt::red : Qt::white);
    picture.setText(QStringLiteral("Description"), CardPictures::accessibleName(id));
    return picture;
}
