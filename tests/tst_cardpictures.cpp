#include "cardpictures.h"
#include "form1.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPixmap>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

namespace
{

QList<int> allIds()
{
    QList<int> ids;
    for (int suit = 1; suit <= 4; ++suit)
        for (int rank = 1; rank <= 13; ++rank)
            ids << 100 * suit + rank;
    ids << 501 << 502 << 503 << 504 << 505 << 600;
    return ids;
}

void addIdRows(const QList<int> &ids)
{
    QTest::addColumn<int>("id");
    for (int id : ids)
        QTest::addRow("%d", id) << id;
}

QList<int> faceIds()
{
    QList<int> ids = allIds();
    ids.removeIf([](int id) { return id > 413; });
    return ids;
}

QList<int> courtIds()
{
    QList<int> ids = faceIds();
    ids.removeIf([](int id) { return id % 100 <= 10; });
    return ids;
}

// A court's black-framed panel; the figure fills it inside the frame, its upper half down to
// the row above the middle.
const QRect panel(QPoint(13, 8), QPoint(57, 87));
const QRect upperFigure(QPoint(14, 9), QPoint(56, 47));
// The box of the largest pip, 11 by 12, over the panel's top left corner.
const QRect panelPip(15, 10, 11, 12);

QByteArray resourceBytes(int id)
{
    QFile file(QStringLiteral(":/cards/%1").arg(id));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

quint32 field32(const QByteArray &bytes, int at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

quint16 field16(const QByteArray &bytes, int at)
{
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

const QList<QRgb> palette = {
    qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
    qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
    qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
    qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255),
};

constexpr QRgb black = 0xff000000;
constexpr QRgb green = 0xff008000;
constexpr QRgb red = 0xffff0000;
constexpr QRgb white = 0xffffffff;

// The colours used inside a box of the picture, outline excluded by the caller's box.
QSet<QRgb> coloursIn(const QImage &picture, const QRect &box)
{
    QSet<QRgb> colours;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            colours.insert(picture.pixel(x, y));
    return colours;
}

QList<QByteArray> generate(const QString &dir)
{
    QProcess tool;
    tool.start(QStringLiteral(CARDART), {QStringLiteral(CARD_SOURCES), dir});
    if (!tool.waitForFinished(-1) || tool.exitCode() != 0)
        return {};
    QList<QByteArray> pictures;
    for (int id : allIds()) {
        QFile file(QDir(dir).filePath(QStringLiteral("%1.dib").arg(id)));
        pictures << (file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
    }
    return pictures;
}

// The stored bitmap as a .bmp file: the 14-byte file header in front, whose one real field
// is where the pixels start.
QByteArray bmpFile(const QByteArray &dib)
{
    QByteArray file(14, '\0');
    file[0] = 'B';
    file[1] = 'M';
    qToLittleEndian<quint32>(quint32(file.size() + dib.size()), file.data() + 2);
    qToLittleEndian<quint32>(quint32(file.size() + 40 + 16 * 4), file.data() + 10);
    return file + dib;
}

// The shapes drawn in a box of the picture: the ground is the white reached from the box's top
// edge and sides without crossing a line, and what is left, outlines and what they enclose,
// falls into shapes of pixels touching by a side or a corner, as the drawings' diagonal strokes
// do. Each shape is given by its bounds.
QList<QRect> shapesIn(const QImage &picture, const QRect &box)
{
    QSet<QPoint> ground;
    QList<QPoint> pending;
    const auto reach = [&](QPoint p) {
        if (box.contains(p) && picture.pixel(p) == white && !ground.contains(p)) {
            ground.insert(p);
            pending << p;
        }
    };
    for (int x = box.left(); x <= box.right(); ++x)
        reach(QPoint(x, box.top()));
    for (int y = box.top(); y <= box.bottom(); ++y) {
        reach(QPoint(box.left(), y));
        reach(QPoint(box.right(), y));
    }
    while (!pending.isEmpty()) {
        const QPoint p = pending.takeLast();
        for (const QPoint step : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)})
            reach(p + step);
    }
    QList<QRect> shapes;
    QSet<QPoint> placed;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            if (ground.contains(QPoint(x, y)) || placed.contains(QPoint(x, y)))
                continue;
            QList<QPoint> shape{QPoint(x, y)};
            QRect bounds(shape.first(), shape.first());
            placed.insert(QPoint(x, y));
            for (qsizetype n = 0; n < shape.size(); ++n)
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const QPoint q = shape[n] + QPoint(dx, dy);
                        if (box.contains(q) && !ground.contains(q) && !placed.contains(q)) {
                            placed.insert(q);
                            shape << q;
                            bounds |= QRect(q, q);
                        }
                    }
            shapes << bounds;
        }
    return shapes;
}

QString describe(const QRect &r)
{
    return QStringLiteral("(%1, %2)-(%3, %4)")
        .arg(r.left())
        .arg(r.top())
        .arg(r.right())
        .arg(r.bottom());
}

} // namespace

class TestCardPictures : public QObject
{
    Q_OBJECT

private slots:
    void storage_data() { addIdRows(allIds()); }
    void storage();
    void loaded_data() { addIdRows(allIds()); }
    void loaded();
    void asTheBmpReaderReads_data() { addIdRows(allIds()); }
    void asTheBmpReaderReads();
    void placesShowTheirOwnPicture();
    void frame_data() { addIdRows(allIds()); }
    void frame();
    void suitColour_data() { addIdRows(faceIds()); }
    void suitColour();
    void picturesDiffer();
    void courtsAreTwoHeaded_data() { addIdRows(courtIds()); }
    void courtsAreTwoHeaded();
    void courtFiguresAreWhole_data() { addIdRows(courtIds()); }
    void courtFiguresAreWhole();
    void courtFiguresClearTheFrame_data() { addIdRows(courtIds()); }
    void courtFiguresClearTheFrame();
    void diamondsAreTwoHeaded_data();
    void diamondsAreTwoHeaded();
    void courtsHaveFiguresOfTheirOwn_data();
    void courtsHaveFiguresOfTheirOwn();
    void names_data();
    void names();
    void sameSourcesSameBytes();
    void unknownIdGivesNull_data();
    void unknownIdGivesNull();
    void piecesOfPieces_data();
    void piecesOfPieces();
};

void TestCardPictures::storage()
{
    QFETCH(int, id);
    const QByteArray dib = resourceBytes(id);
    QCOMPARE(dib.size(), 3560);
    QCOMPARE(field32(dib, 0), 40u);
    QCOMPARE(field32(dib, 4), 71u);
    QCOMPARE(qint32(field32(dib, 8)), 96);
    QCOMPARE(field16(dib, 12), quint16(1));
    QCOMPARE(field16(dib, 14), quint16(4));
    QCOMPARE(field32(dib, 16), 0u);
    QCOMPARE(field32(dib, 20), 3456u);
    // No resolution: where Qt's BMP writer would put 3937 pixels per metre, the set holds 0.
    QCOMPARE(field32(dib, 24), 0u);
    QCOMPARE(field32(dib, 28), 0u);
    QCOMPARE(field32(dib, 32), 16u);
    QCOMPARE(field32(dib, 36), 16u);
    for (int n = 0; n < 16; ++n) {
        const auto *entry = reinterpret_cast<const uchar *>(dib.constData() + 40 + 4 * n);
        QCOMPARE(qRgb(entry[2], entry[1], entry[0]), palette[n]);
        QCOMPARE(entry[3], uchar(0));
    }
    // 71 pixels fill 35 bytes and a half: the last byte's low half is padding.
    for (int row = 0; row < 96; ++row)
        QCOMPARE(dib[104 + row * 36 + 35] & 0x0f, 0);
}

void TestCardPictures::loaded()
{
    QFETCH(int, id);
    const QImage picture = Form1::LoadPicture(id);
    QCOMPARE(picture.size(), QSize(71, 96));
    QCOMPARE(picture.text(QStringLiteral("Description")), CardPictures::accessibleName(id));
    for (const QRgb colour : coloursIn(picture, picture.rect()))
        QVERIFY2(palette.contains(colour), qPrintable(QString::number(colour, 16)));
}

void TestCardPictures::asTheBmpReaderReads()
{
    QFETCH(int, id);
    QImage read;
    QVERIFY(read.loadFromData(bmpFile(resourceBytes(id)), "BMP"));
    const QImage picture = Form1::LoadPicture(id);
    QCOMPARE(picture.format(), read.format());
    QCOMPARE(picture.colorTable(), read.colorTable());
    QCOMPARE(picture.dotsPerMeterX(), read.dotsPerMeterX());
    QCOMPARE(picture.dotsPerMeterY(), read.dotsPerMeterY());
    for (int y = 0; y < read.height(); ++y)
        for (int x = 0; x < read.width(); ++x)
            QCOMPARE(picture.pixelIndex(x, y), read.pixelIndex(x, y));
    QCOMPARE(picture, read);
}

// Places share a scaled pixmap only where picture and size are the same: each shows its own
// picture at its own size, whatever was drawn before it.
void TestCardPictures::placesShowTheirOwnPicture()
{
    Form1 form;
    const int ids[] = {505, 505, 101, 505, 413};
    for (int place = 1; place <= 5; ++place)
        form.setPicture(place, Form1::LoadPicture(ids[place - 1]));
    form.setStretch(4, false);
    form.setPicture(4, Form1::LoadPicture(505));
    form.setPicture(5, Form1::LoadPicture(412));
    form.setStretch(4, true);
    form.setPicture(6, Form1::LoadPicture(505));
    const QSize sizes[] = {{73, 97}, {73, 97}, {73, 97}, {71, 96}, {73, 97}, {73, 97}};
    const int shownIds[] = {505, 505, 101, 505, 412, 505};
    for (int place = 1; place <= 6; ++place) {
        const QSize size = sizes[place - 1];
        QCOMPARE(form.placeWidget(place)->size(), size);
        const QImage expected = Form1::LoadPicture(shownIds[place - 1])
                                    .scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                                    .convertToFormat(QImage::Format_RGB32);
        QCOMPARE(form.placeWidget(place)->pixmap().toImage().convertToFormat(QImage::Format_RGB32),
                 expected);
    }
}

void TestCardPictures::frame()
{
    QFETCH(int, id);
    const QImage picture = Form1::LoadPicture(id);
    const int right = 70;
    const int bottom = 95;
    for (const QPoint corner : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1)}) {
        QCOMPARE(picture.pixel(corner), green);
        QCOMPARE(picture.pixel(right - corner.x(), corner.y()), green);
        QCOMPARE(picture.pixel(corner.x(), bottom - corner.y()), green);
        QCOMPARE(picture.pixel(right - corner.x(), bottom - corner.y()), green);
    }
    for (const QPoint curve :
         {QPoint(1, 1), QPoint(right - 1, 1), QPoint(1, bottom - 1), QPoint(right - 1, bottom - 1)})
        QCOMPARE(picture.pixel(curve), black);
    QCOMPARE(coloursIn(picture, QRect(QPoint(2, 0), QPoint(right - 2, 0))), QSet{black});
    QCOMPARE(coloursIn(picture, QRect(QPoint(2, bottom), QPoint(right - 2, bottom))), QSet{black});
    QCOMPARE(coloursIn(picture, QRect(QPoint(0, 2), QPoint(0, bottom - 2))), QSet{black});
    QCOMPARE(coloursIn(picture, QRect(QPoint(right, 2), QPoint(right, bottom - 2))), QSet{black});
}

// Red suits are drawn in red and black suits in black: the corner indices in the suit's
// colour alone, and a pip card nothing but white and that colour inside its outline.
void TestCardPictures::suitColour()
{
    QFETCH(int, id);
    const QImage picture = Form1::LoadPicture(id);
    const QRgb ink = id / 100 <= 2 ? red : black;
    const QSet<QRgb> inkOnWhite{ink, white};
    QCOMPARE(coloursIn(picture, QRect(2, 2, 11, 22)), inkOnWhite);
    QCOMPARE(coloursIn(picture, QRect(58, 72, 11, 22)), inkOnWhite);
    if (id % 100 <= 10)
        QCOMPARE(coloursIn(picture, QRect(2, 2, 67, 92)), inkOnWhite);
}

void TestCardPictures::picturesDiffer()
{
    QSet<QByteArray> faces;
    QSet<QByteArray> pictures;
    for (int id : allIds()) {
        pictures.insert(resourceBytes(id));
        if (id <= 413)
            faces.insert(resourceBytes(id));
    }
    QCOMPARE(faces.size(), 52);
    QCOMPARE(pictures.size(), 58);
}

// The panel reads the same both ways up: its lower half is the upper turned half a turn.
void TestCardPictures::courtsAreTwoHeaded()
{
    QFETCH(int, id);
    const QImage picture = Form1::LoadPicture(id);
    for (int y = panel.top(); y <= panel.bottom(); ++y)
        for (int x = panel.left(); x <= panel.right(); ++x) {
            const QPoint turned(70 - x, 95 - y);
            if (picture.pixel(x, y) != picture.pixel(turned))
                QFAIL(qPrintable(QStringLiteral("(%1, %2) is not (%3, %4) turned")
                                     .arg(x)
                                     .arg(y)
                                     .arg(turned.x())
                                     .arg(turned.y())));
        }
}

// The upper half holds two shapes: the suit's pip standing apart in its corner, and the figure
// in one piece, head, headgear, what it holds and the body down to the middle line. A head
// drawn apart from its body, or a hat brim run into the pip, makes three shapes or one.
void TestCardPictures::courtFiguresAreWhole()
{
    QFETCH(int, id);
    const QImage picture = Form1::LoadPicture(id);
    const QList<QRect> shapes = shapesIn(picture, upperFigure);
    QStringList found;
    int pips = 0;
    for (const QRect &bounds : shapes) {
        found << describe(bounds);
        if (panelPip.contains(bounds))
            ++pips;
    }
    QVERIFY2(shapes.size() == 2 && pips == 1, qPrintable(found.join(QStringLiteral(", "))));
}

// Inside the frame the figure meets it only with the line between the halves and, at the top
// and bottom, the tip of one upright staff, a run of three pixels at most; heads, hats, crowns,
// plumes, blades and the pips stay a pixel clear of it.
void TestCardPictures::courtFiguresClearTheFrame()
{
    QFETCH(int, id);
    const QImage picture = Form1::LoadPicture(id);
    const QRect inside = panel.adjusted(1, 1, -1, -1);
    for (const int y : {inside.top(), inside.bottom()}) {
        QList<QPair<int, int>> runs;
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (picture.pixel(x, y) == white)
                continue;
            if (!runs.isEmpty() && runs.last().second == x - 1)
                runs.last().second = x;
            else
                runs << qMakePair(x, x);
        }
        QStringList found;
        for (const auto &[left, right] : runs)
            found << QStringLiteral("%1-%2").arg(left).arg(right);
        QVERIFY2(runs.size() <= 1 && (runs.isEmpty() || runs[0].second - runs[0].first < 3),
                 qPrintable(QStringLiteral("row %1 meets the frame at x %2")
                                .arg(y)
                                .arg(found.join(QStringLiteral(", ")))));
    }
    const int middle = panel.center().y();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        if (y == middle || y == middle + 1)
            continue;
        for (const int x : {inside.left(), inside.right()})
            QVERIFY2(picture.pixel(x, y) == white,
                     qPrintable(QStringLiteral("(%1, %2) meets the frame").arg(x).arg(y)));
    }
}

void TestCardPictures::diamondsAreTwoHeaded_data()
{
    // The seven's odd pip stands in the upper half alone, as on a real deck.
    addIdRows({101, 102, 103, 104, 105, 106, 108, 109, 110});
}

// A diamond is the same turned, so the ace and the pip cards of diamonds read the same both
// ways up: a diamond of an odd number of rows cannot be centred so on the card's even height.
void TestCardPictures::diamondsAreTwoHeaded()
{
    QFETCH(int, id);
    const QImage picture = Form1::LoadPicture(id);
    int turnedApart = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixel(x, y) != picture.pixel(70 - x, 95 - y))
                ++turnedApart;
    QCOMPARE(turnedApart, 0);
}

void TestCardPictures::courtsHaveFiguresOfTheirOwn_data()
{
    QTest::addColumn<int>("rank");
    QTest::newRow("jacks") << 11;
    QTest::newRow("queens") << 12;
    QTest::newRow("kings") << 13;
}

// Two suits' figures of a rank are different drawings: of their black, the outlines and dark
// fills that make the drawing, two fifths at least lies in different places. A figure copied
// to another suit with other colours or another held item differs in a tenth of it at most.
void TestCardPictures::courtsHaveFiguresOfTheirOwn()
{
    QFETCH(int, rank);
    QList<QSet<int>> blacks;
    for (int suit = 1; suit <= 4; ++suit) {
        const QImage picture = Form1::LoadPicture(100 * suit + rank);
        QSet<int> lines;
        for (int y = upperFigure.top(); y <= upperFigure.bottom(); ++y)
            for (int x = upperFigure.left(); x <= upperFigure.right(); ++x)
                if (!panelPip.contains(x, y) && picture.pixel(x, y) == black)
                    lines.insert(y * 71 + x);
        blacks << lines;
    }
    for (int a = 0; a < 4; ++a)
        for (int b = a + 1; b < 4; ++b) {
            const qsizetype apart = (blacks[a] - blacks[b]).size() + (blacks[b] - blacks[a]).size();
            const qsizetype all = (blacks[a] + blacks[b]).size();
            QVERIFY2(apart * 5 >= all * 2, qPrintable(QStringLiteral("%1 and %2 share their figure")
                                                          .arg(100 * (a + 1) + rank)
                                                          .arg(100 * (b + 1) + rank)));
        }
}

void TestCardPictures::names_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("name");
    QTest::newRow("101") << 101 << QStringLiteral("As de carreau");
    QTest::newRow("210") << 210 << QStringLiteral("10 de cœur");
    QTest::newRow("311") << 311 << QStringLiteral("Valet de pique");
    QTest::newRow("412") << 412 << QStringLiteral("Dame de trèfle");
    QTest::newRow("213") << 213 << QStringLiteral("Roi de cœur");
    QTest::newRow("501") << 501 << QStringLiteral("Dos de carte");
    QTest::newRow("505") << 505 << QStringLiteral("Dos de carte");
    QTest::newRow("600") << 600 << QStringLiteral("Joker");
}

void TestCardPictures::names()
{
    QFETCH(int, id);
    QFETCH(QString, name);
    QCOMPARE(CardPictures::accessibleName(id), name);
    QCOMPARE(Form1::LoadPicture(id).text(QStringLiteral("Description")), name);
}

void TestCardPictures::sameSourcesSameBytes()
{
    QTemporaryDir first;
    QTemporaryDir second;
    const QList<QByteArray> once = generate(first.path());
    const QList<QByteArray> twice = generate(second.path());
    QCOMPARE(once.size(), 58);
    QCOMPARE(twice, once);
    const QList<int> ids = allIds();
    for (int n = 0; n < ids.size(); ++n)
        QCOMPARE(once[n], resourceBytes(ids[n]));
}

void TestCardPictures::unknownIdGivesNull_data()
{
    addIdRows({0, -1, 100, 114, 200, 414, 500, 506, 599, 601, 1101});
}

void TestCardPictures::unknownIdGivesNull()
{
#ifndef QT_NO_DEBUG
    QSKIP("a debug build stops on an unknown id");
#endif
    QFETCH(int, id);
    QTest::ignoreMessage(
        QtWarningMsg,
        qPrintable(QStringLiteral("LoadPicture: no card picture has the id %1").arg(id)));
    QVERIFY(Form1::LoadPicture(id).isNull());
}

// The card sources with one line added after the hand's drawing: a piece the hand places in
// turn. Followed, it changes every court (each has hands) and nothing else; one that comes back
// to the hand is refused.
void TestCardPictures::piecesOfPieces_data()
{
    QTest::addColumn<QByteArray>("added");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("a piece of the hand") << QByteArray("+ court.dot 1 1\n") << QString();
    QTest::newRow("the hand in itself")
        << QByteArray("+ court.hand 1 1\n") << QStringLiteral("court.hand places court.hand");
    QTest::newRow("the hand in its piece")
        << QByteArray("+ court.dot 1 1\n\n= court.dot\nR\n+ court.hand 0 0\n")
        << QStringLiteral("court.hand places court.dot places court.hand");
}

void TestCardPictures::piecesOfPieces()
{
    QFETCH(QByteArray, added);
    QFETCH(QString, refusal);
    QTemporaryDir sources;
    QTemporaryDir pictures;
    const QDir stock(QStringLiteral(CARD_SOURCES));
    for (const QString &name : stock.entryList({QStringLiteral("*.txt")})) {
        QFile in(stock.filePath(name));
        QVERIFY(in.open(QIODevice::ReadOnly));
        QByteArray text = in.readAll();
        if (name == QLatin1String("courts.txt")) {
            const QByteArray hand = "= court.hand\n.KKK.\nKWWWK\nKWWWK\n.KKK.\n";
            QVERIFY(text.contains(hand));
            text.replace(hand, hand + added);
            if (!added.contains("= court.dot"))
                text += "\n= court.dot\nR\n";
        }
        QFile out(QDir(sources.path()).filePath(name));
        QVERIFY(out.open(QIODevice::WriteOnly));
        QCOMPARE(out.write(text), text.size());
    }

    QProcess tool;
    tool.start(QStringLiteral(CARDART), {sources.path(), pictures.path()});
    QVERIFY(tool.waitForFinished(60000));
    const QString errors = QString::fromUtf8(tool.readAllStandardError());
    if (!refusal.isEmpty()) {
        QVERIFY2(tool.exitCode() != 0, "a piece coming back to the hand was not refused");
        QVERIFY2(errors.contains(refusal), qPrintable(errors));
        return;
    }
    QCOMPARE(tool.exitCode(), 0);
    const QList<int> courts = courtIds();
    for (int id : allIds()) {
        QFile file(QDir(pictures.path()).filePath(QStringLiteral("%1.dib").arg(id)));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll() != resourceBytes(id), courts.contains(id));
    }
}

QTEST_MAIN(TestCardPictures)
#include "tst_cardpictures.moc"
