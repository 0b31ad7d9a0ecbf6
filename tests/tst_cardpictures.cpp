#include "cardpictures.h"
#include "fixtures.h"
#include "form1.h"

#include <QCryptographicHash>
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
    void init();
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
    void digests_data();
    void digests();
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
        // Each pixel shown is the picture's pixel under it, the nearest pixel rounded either
        // way at the picture's seams.
        const QImage picture =
            Form1::LoadPicture(shownIds[place - 1]).convertToFormat(QImage::Format_RGB32);
        const QImage shown =
            form.placeWidget(place)->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shown.size(), size);
        int wrong = 0;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                const int left = x * picture.width() / size.width();
                const int right = ((x + 1) * picture.width() - 1) / size.width();
                const int top = y * picture.height() / size.height();
                const int bottom = ((y + 1) * picture.height() - 1) / size.height();
                const QRgb p = shown.pixel(x, y);
                if (p != picture.pixel(left, top) && p != picture.pixel(right, top) &&
                    p != picture.pixel(left, bottom) && p != picture.pixel(right, bottom))
                    ++wrong;
            }
        QCOMPARE(wrong, 0);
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

// The SHA-256 of each picture's bytes as the build embeds them, which the set's own writer
// makes, whatever Qt's version. A picture changed on purpose changes its digest here in the
// same commit, once the change is looked at on the contact sheet
// (cmake --build build --target contactsheet).
void TestCardPictures::digests_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QByteArray>("sha256");
    const QMap<int, QByteArray> digests{
        {101, "d6225de6dc0043fdd412a0bf39663e394542ac9f2fbc59c135139214e90263ba"},
        {102, "a0091dafcaa9f1e30581f8e05b17ef6836f5f72bc101267c13f247efd23f48dc"},
        {103, "54fca5a1bd80feafd544ab0d3d37f328c0aeaf15ef62c75d9d0834a0caeaf020"},
        {104, "f7bc7dca37b15c1cf5ff5cf85d849882c0068192baf5846960203dd1cdb60809"},
        {105, "8c329070c9c1a6fbd1bb7be7ecf7ae5d007075f6d8f310223253fde2bed96dd4"},
        {106, "0637e1a2ecfdf04e2bef8004926dec9f19b9c1e9b8e6497c5345b645856f7e87"},
        {107, "2a5cee0df9e2bc5d78e2ec03397f51c9d4f5262d871c3c9297a2e1877b745fcf"},
        {108, "550414fb4d52d62978ac46d8139ff2d3c9c594533e810c81e01f035ab1ddc545"},
        {109, "e221cfe3597a911be558124b6fd0ad8c6d8c972021e6408b47d4ba654b573ad2"},
        {110, "880a01bee79b106c669a7820875a459856c5c0ae0f20ca43b03e6e834778ef47"},
        {111, "d503e13a9e63f3a556469800cd0e72871ec813482c880e3f1eaf584ba31efe6f"},
        {112, "ca4190733a02c71fe6cb0298fb17e63798c13f83a577402fea12d4e6e6112cb0"},
        {113, "29fbf93d0de0fc5de15d3188b9581d24ea8ce936f74026f177e6d9f761e0a8e2"},
        {201, "84d21f9a9c15b953c3b44edeb591d9528aec5cd1c20d76da6a91333a9581b8eb"},
        {202, "fdbd5bcf245b1db4333007a33dee9d8db3a520527c410b9bce8c2381f556ff7f"},
        {203, "6bf3899dc8803a0fcce808887a8fc799193c1b05af6db6756ffe4901bdbf86c3"},
        {204, "aba9d17cbcdcd5504a309f5ecfe1ba54e3c6add5831b611f31753c7ec54d019b"},
        {205, "a992908617c9d16d4f19d5e6cd2d8871a695f7e3c3d6b47d28f5ca5dcf314cfd"},
        {206, "484d369ef462ea1651e3357dbd4f583afa7fef8990e414404eca17ed3b927ee9"},
        {207, "2cef3c04bcfdc8ed6787ba09358387fbfe51b6407d6d1e3d4e2b44ecb7b94338"},
        {208, "6318b0ee99dad5ef1b72a30afad044721fe8f98c7408c57d84e65ab6eeada75e"},
        {209, "5a1c6a0e866792a730e03a7aa6c8272d48fd8a16be542a691a950c1bc908a251"},
        {210, "b50cc57423322a349ae4f7621c926ea59e5ae1075fab4cd5511eb061fb462d41"},
        {211, "b37e220b9a098736c7087243daee76e1259a552161a1a6e6d6d39949b198233d"},
        {212, "c51216576474098580ca9006bc2e32b9fec66311fd99ae7231c21f2762542269"},
        {213, "75eb78aa46d240786286c302fb2d915b97b6715e947d5ebe9a1ee7a7736eadf8"},
        {301, "639ed070bf5abd4e8ad3ce0bac44cb03ad59157ffda68c11028324f04cb2f6e9"},
        {302, "63e39e8cd30716bbd025efe3b6bd2c5232a74239cc64d09bd9a590b9a071bafa"},
        {303, "558a38a320488ff4ad44f182ad2510767c3765bd2afa8346af0cb9b52dfb3d8b"},
        {304, "0674c3cba4c3d7f52563a704d76636b6adb30356633124afe858926a66d76260"},
        {305, "ecfb440ca472b5e6d3f6119e01511e9cf8cf9f32aab94f991905b40974cf9167"},
        {306, "c8b955196dc8eb427353b48530af3a233ca1362dd1ea5b9b4fb97f29f90866e9"},
        {307, "f5fc895da6266981cb9be85ab517e3d7609daa7304ae9c2673d0dce8c3a6b1ee"},
        {308, "1024b9abcc79965e4565c5d14379c8c5b5c4acdecb796f8d43d0e390d2571512"},
        {309, "66a09c9948bb975734f7a5529b565b409a706c6d719bc7dba551d6f2e1266718"},
        {310, "a28c5a1113f26eeb8912706748500ef8d5559f1685f618f34d7c8f79535b307b"},
        {311, "54f7f4ecdd5dda371aeeadcd4af05dc8662d922aa4fa11fb4de11e9a845e20f0"},
        {312, "7499ca7cc588526c8c78ac7114b8c81a245f64c358896930b730e2c7d6bceff9"},
        {313, "9619697eaef4f8083b76bf2a84484a5f7708bd9776ae98646c6f628b528886b2"},
        {401, "694ee094b28fa0a7228185121872916e67ace56fb769955c6dd6067a3af57f48"},
        {402, "fbc03362e6d5a2d8b8a66433ead4405d67d94c27ba0f5d8a22fdb6fda3a50c0f"},
        {403, "4eccee7804347f6f0ed01dd3eb84daa8cb68b0a7f03fa54441b9bc28564b8695"},
        {404, "2f1bc208b875f7b06429762bc86ad638d24a05792a5fcb62b2d6001ec0382cb7"},
        {405, "17140125b998d4c17586cfc4ded233c9f67a4a268e1940c783526a5b57f4cf62"},
        {406, "57e631724492a3fdc247f7e589ee5d931b29c5888f1ea6ee80fd8bc7c529363a"},
        {407, "32f987e2fa809512321532d4bdbc361e3f1e547797822576bc218f800f3ea415"},
        {408, "f09cc3dadd199101fb79a6f78be8480c0f259168e66aba02b08e5a2f32c94d9f"},
        {409, "1e2270e485c986d9565ca11cc79119981290f67b0af1195b26a062b234857df1"},
        {410, "9d29a15c408840baace300711e44386e5d189b2f0bfbb28a9d49f47f703b1645"},
        {411, "41859ce7e2474b7086f2ccc63c1706df3a934cd955e7c608f0f5c105cbb49261"},
        {412, "32fbb9df50447d5bf92646da94b2e4daf7dd6336cc96b901c348ea04c8db1f34"},
        {413, "79e53c6d5ab3e36c320432342431ea52f6bf558c72910b4aba72885adfffc13e"},
        {501, "4711cbccff78596125bd36aa3db54c9f5cc0b3da3c6c7a325d4fb313e90e58d5"},
        {502, "e7e70bb8cc5162a16938dc2f81878e2c91ad14e091fd4699a839827c60a8aa0f"},
        {503, "ea691070035509b756f21cd710d5bc435edc87ae2e4562a145d787a3a8d39f15"},
        {504, "35683ccd52221e39803eabfb1f8d482d2d70ddeed64d3cd86a108d1c998e7ffe"},
        {505, "7eea7a74c943e533e737d7ba5b23575e47c0eb8642f89e5326838f8a5a2ba547"},
        {600, "12193e0c293329593cdfa7410fde95c25f755ee4ff90aedf032906a1272014cd"},
    };
    for (int id : allIds())
        QTest::addRow("%d", id) << id << digests.value(id);
}

void TestCardPictures::digests()
{
    QFETCH(int, id);
    QFETCH(QByteArray, sha256);
    QCOMPARE(QCryptographicHash::hash(resourceBytes(id), QCryptographicHash::Sha256).toHex(),
             sha256);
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

// Any warning fails the test that caused it.
void TestCardPictures::init()
{
    failOnEveryWarning();
}

QTEST_MAIN(TestCardPictures)
#include "tst_cardpictures.moc"
