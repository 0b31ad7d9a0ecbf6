#include "cardpictures.h"
#include "cardscaling.h"
#include "testform.h"

#include <QFile>
#include <QLabel>
#include <QTest>
#include <QtEndian>

#include <algorithm>
#include <cmath>

// A picture's pixels read straight from its bitmap in the set: 4 bits a pixel, rows of 36
// bytes bottom-up after the 40-byte header and the 16 palette entries (blue, green, red, 0).
static QImage pixelsOf(int id)
{
    QFile file(QStringLiteral(":/cards/%1").arg(id));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray dib = file.readAll();
    const auto *bytes = reinterpret_cast<const uchar *>(dib.constData());
    QImage image(71, 96, QImage::Format_RGB32);
    for (int y = 0; y < 96; ++y) {
        const uchar *row = bytes + 104 + (95 - y) * 36;
        for (int x = 0; x < 71; ++x) {
            const int index = x % 2 ? row[x / 2] & 0x0F : row[x / 2] >> 4;
            const uchar *entry = bytes + 40 + 4 * index;
            image.setPixel(x, y, qRgb(entry[2], entry[1], entry[0]));
        }
    }
    return image;
}

// The card pixels under device pixel `d` when `count` pixels become `size`: the toolkit may
// round the edges of the nearest-pixel mapping either way.
static std::pair<int, int> under(int d, int count, int size)
{
    return {d * count / size, std::min(count - 1, ((d + 1) * count - 1) / size)};
}

// How a card must look at `ratio`: at a whole ratio each device pixel is one of the card pixels
// under it, and at a whole multiple of the card's size exactly its block; at a fractional
// ratio every card pixel covers the same area, blended only where it meets its neighbours.
static void checkScaled(const QImage &shown, int id, const QSize &size, qreal ratio)
{
    const QImage card = pixelsOf(id);
    QVERIFY(!card.isNull());
    const QSize device = size * ratio;
    QCOMPARE(shown.size(), device);
    QImage pixels = shown.convertToFormat(QImage::Format_RGB32);
    pixels.setDevicePixelRatio(1);

    if (ratio == std::floor(ratio)) {
        int wrong = 0;
        for (int y = 0; y < device.height(); ++y)
            for (int x = 0; x < device.width(); ++x) {
                const auto [left, right] = under(x, card.width(), device.width());
                const auto [top, bottom] = under(y, card.height(), device.height());
                bool found = false;
                for (int sy = top; sy <= bottom; ++sy)
                    for (int sx = left; sx <= right; ++sx)
                        found = found || card.pixel(sx, sy) == pixels.pixel(x, y);
                if (!found)
                    ++wrong;
            }
        QCOMPARE(wrong, 0);
        if (device == card.size() * int(ratio)) {
            for (int y = 0; y < device.height(); ++y)
                for (int x = 0; x < device.width(); ++x)
                    QCOMPARE(pixels.pixel(x, y), card.pixel(x / int(ratio), y / int(ratio)));
        }
        return;
    }

    // Each device pixel shows the card's colours in the share of its area that each covers: a
    // pixel inside one card pixel is exactly its colour, one on a seam their blend. A smooth
    // scale of the card itself blurs whole pixels, the nearest pixel leaves seams unblended.
    const double across = double(card.width()) / device.width();
    const double down = double(card.height()) / device.height();
    for (int y = 0; y < device.height(); ++y)
        for (int x = 0; x < device.width(); ++x) {
            const double left = x * across, right = left + across;
            const double top = y * down, bottom = top + down;
            double red = 0, green = 0, blue = 0;
            // The last device pixel's edge may come out a hair past the card's in floating
            // point: the card pixel there would have no share.
            for (int sy = int(top); sy < bottom && sy < card.height(); ++sy)
                for (int sx = int(left); sx < right && sx < card.width(); ++sx) {
                    const double share = (std::min(right, sx + 1.0) - std::max(left, double(sx))) *
                                         (std::min(bottom, sy + 1.0) - std::max(top, double(sy))) /
                                         (across * down);
                    const QRgb c = card.pixel(sx, sy);
                    red += share * qRed(c);
                    green += share * qGreen(c);
                    blue += share * qBlue(c);
                }
            const QRgb p = pixels.pixel(x, y);
            const double off = std::max(
                {std::abs(qRed(p) - red), std::abs(qGreen(p) - green), std::abs(qBlue(p) - blue)});
            if (off > 2)
                QFAIL(qPrintable(QStringLiteral("device pixel (%1, %2) is %3 levels off its blend")
                                     .arg(x)
                                     .arg(y)
                                     .arg(off)));
        }
}

class TestCardScaling : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void scaling_data();
    void scaling();
    void placesAtTheScreensScale_data();
    void placesAtTheScreensScale();
};

void TestCardScaling::scaling_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<qreal>("ratio");
    // The back's trellis and a court card's strokes, on a computer's place and a player's.
    for (int id : {CardPictures::Back, 212})
        for (const QSize size : {QSize(71, 96), QSize(73, 97)})
            for (qreal ratio : {1.0, 1.25, 1.5, 1.75, 2.0, 3.0})
                QTest::addRow("%d at %dx%d, %g", id, size.width(), size.height(), ratio)
                    << id << size << ratio;
}

void TestCardScaling::scaling()
{
    QFETCH(int, id);
    QFETCH(QSize, size);
    QFETCH(qreal, ratio);
    const QPixmap shown = scaledCard(Form1::LoadPicture(id), size, ratio);
    QCOMPARE(shown.devicePixelRatio(), ratio);
    QCOMPARE(shown.deviceIndependentSize().toSize(), size);
    checkScaled(shown.toImage(), id, size, ratio);
}

void TestCardScaling::placesAtTheScreensScale_data()
{
    QTest::addColumn<int>("place");
    QTest::newRow("computer's face, 71x96") << 1;
    QTest::newRow("computer's back") << 2;
    QTest::newRow("player's face, 73x97") << 6;
    QTest::newRow("player's back") << 8;
}

// Run at QT_SCALE_FACTOR 1, 1.5 and 2: what a place holds is the card scaled by the rule.
void TestCardScaling::placesAtTheScreensScale()
{
    QFETCH(int, place);
    TestForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.deal({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    const QLabel *label = form.placeWidget(place);
    const qreal ratio = label->devicePixelRatioF();
    QCOMPARE(ratio, qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")).toDouble());
    const int card = place == 1 ? form.OrdiCards[1] : place == 6 ? form.PlayerCards[1] : 0;
    const int id = card ? Form1::CardPictureId(std::int16_t(card)).toInt() : CardPictures::Back;
    QCOMPARE(label->pixmap().devicePixelRatio(), ratio);
    checkScaled(label->pixmap().toImage(), id, label->size(), ratio);
}

// Any warning fails the test that caused it.
void TestCardScaling::init()
{
    failOnEveryWarning();
}

QTEST_MAIN(TestCardScaling)
#include "tst_cardscaling.moc"
