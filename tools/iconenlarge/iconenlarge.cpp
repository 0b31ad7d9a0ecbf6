// Enlarges one of the program icon's PNG renderings by a whole number for the desktop's larger
// icon sizes. Each pixel becomes a square of pixels, so the pixel art stays crisp.
//
//   iconenlarge in.png factor out.png

#include <QImage>
#include <QString>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: iconenlarge in.png factor out.png\n");
        return 2;
    }
    const QImage in(QString::fromLocal8Bit(argv[1]));
    if (in.isNull()) {
        std::fprintf(stderr, "iconenlarge: %s: cannot read\n", argv[1]);
        return 1;
    }
    bool isNumber = false;
    const int factor = QString::fromLocal8Bit(argv[2]).toInt(&isNumber);
    if (!isNumber || factor < 1) {
        std::fprintf(stderr, "iconenlarge: the factor '%s' is not a whole number above 0\n",
                     argv[2]);
        return 2;
    }
    // FastTransformation samples the nearest pixel: no blending between neighbours.
    const QImage out = in.scaled(in.size() * factor, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (!out.save(QString::fromLocal8Bit(argv[3]), "PNG")) {
        std::fprintf(stderr, "iconenlarge: %s: cannot write\n", argv[3]);
        return 1;
    }
    return 0;
}
