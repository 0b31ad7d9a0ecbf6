// Reads the icon and the version block back from the resource data dumped out of the built
// program (DUMPED_RES), with a reader of its own for the .res and version-information layouts.

#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QSet>
#include <QTest>

#include <cstdint>

namespace
{

int u16(const QByteArray &data, qsizetype at)
{
    if (at < 0 || at + 2 > data.size())
        qFatal("read past the end at %lld", static_cast<long long>(at));
    return std::uint8_t(data[at]) | std::uint8_t(data[at + 1]) << 8;
}

std::uint32_t u32(const QByteArray &data, qsizetype at)
{
    return std::uint32_t(u16(data, at)) | std::uint32_t(u16(data, at + 2)) << 16;
}

qsizetype aligned(qsizetype at)
{
    return (at + 3) & ~qsizetype(3);
}

struct Resource {
    int type;
    int name;
    int language;
    QByteArray data;
};

// Ordinal type and name only; a named one reads as -1.
int ordinal(const QByteArray &file, qsizetype &at)
{
    if (u16(file, at) == 0xffff) {
        const int value = u16(file, at + 2);
        at += 4;
        return value;
    }
    while (u16(file, at) != 0)
        at += 2;
    at += 2;
    return -1;
}

// The resources of a .res file, without its leading empty entry.
QList<Resource> readResources(const QByteArray &file)
{
    QList<Resource> resources;
    qsizetype at = 0;
    while (at < file.size()) {
        const qsizetype start = at;
        const std::uint32_t dataSize = u32(file, at);
        const std::uint32_t headerSize = u32(file, at + 4);
        at += 8;
        Resource r;
        r.type = ordinal(file, at);
        r.name = ordinal(file, at);
        at = aligned(at);
        r.language = u16(file, at + 6);
        r.data = file.mid(start + headerSize, dataSize);
        if (start != 0 || dataSize != 0 || r.type != 0 || r.name != 0)
            resources.append(r);
        at = aligned(start + headerSize + dataSize);
    }
    return resources;
}

QByteArray readFile(const char *path)
{
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot open %s", path);
    return file.readAll();
}

const QList<Resource> &dumped()
{
    static const QList<Resource> resources = readResources(readFile(DUMPED_RES));
    return resources;
}

QByteArray resourceData(int type, int name)
{
    for (const Resource &r : dumped())
        if (r.type == type && r.name == name)
            return r.data;
    return {};
}

constexpr int rtIcon = 3;
constexpr int rtGroupIcon = 14;
constexpr int rtVersion = 16;

// One block of the version information: wLength, wValueLength, wType, the key, the value and
// the children, each aligned to four bytes.
struct Block {
    QString key;
    int type = 0;
    QByteArray value;
    QList<Block> children;
    int length = 0;
};

Block readBlock(const QByteArray &data, qsizetype start)
{
    Block b;
    b.length = u16(data, start);
    const int valueLength = u16(data, start + 2);
    b.type = u16(data, start + 4);
    qsizetype at = start + 6;
    while (u16(data, at) != 0) {
        b.key += QChar(u16(data, at));
        at += 2;
    }
    at = aligned(at + 2);
    const qsizetype valueBytes = b.type == 1 ? valueLength * 2 : valueLength;
    b.value = data.mid(at, valueBytes);
    at = aligned(at + valueBytes);
    const qsizetype end = start + b.length;
    while (at < end) {
        b.children.append(readBlock(data, at));
        at = aligned(at + b.children.last().length);
    }
    if (at != aligned(end))
        qFatal("block %s overruns its length", qPrintable(b.key));
    return b;
}

QString text(const QByteArray &value)
{
    QString s;
    for (qsizetype at = 0; at + 1 < value.size() && u16(value, at) != 0; at += 2)
        s += QChar(u16(value, at));
    return s;
}

QStringList keys(const Block &b)
{
    QStringList k;
    for (const Block &c : b.children)
        k << c.key;
    return k;
}

Block versionInfo()
{
    return readBlock(resourceData(rtVersion, 1), 0);
}

} // namespace

class TestProgramResources : public QObject
{
    Q_OBJECT

private slots:
    void resourceList();
    void iconGroup_data();
    void iconGroup();
    void iconImages_data();
    void iconImages();
    void icoFileHoldsTheSameImages();
    void windowIcon_data();
    void windowIcon();
    void versionFixedPart();
    void versionStrings();
    void versionTranslation();
};

void TestProgramResources::resourceList()
{
    QStringList found;
    for (const Resource &r : dumped())
        found << QStringLiteral("%1/%2/%3")
                     .arg(r.type)
                     .arg(r.name)
                     .arg(r.language, 4, 16, QChar(u'0'));
    found.sort();
    QCOMPARE(found, QStringList({"14/1/0000", "16/1/0409", "3/30001/0000", "3/30002/0000",
                                 "3/30003/0000"}));
}

void TestProgramResources::iconGroup_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("colours");
    QTest::addColumn<int>("bitsPerPixel");
    QTest::addColumn<int>("bytes");
    QTest::addColumn<int>("id");

    QTest::newRow("32 by 32, 2 colours") << 0 << 32 << 2 << 1 << 304 << 30001;
    QTest::newRow("32 by 32, 16 colours") << 1 << 32 << 16 << 4 << 744 << 30002;
    QTest::newRow("16 by 16, 16 colours") << 2 << 16 << 16 << 4 << 296 << 30003;
}

void TestProgramResources::iconGroup()
{
    QFETCH(int, entry);
    QFETCH(int, size);
    QFETCH(int, colours);
    QFETCH(int, bitsPerPixel);
    QFETCH(int, bytes);
    QFETCH(int, id);

    const QByteArray group = resourceData(rtGroupIcon, 1);
    QCOMPARE(group.size(), qsizetype(6 + 3 * 14));
    QCOMPARE(u16(group, 0), 0);
    QCOMPARE(u16(group, 2), 1);
    QCOMPARE(u16(group, 4), 3);
    const qsizetype at = 6 + entry * 14;
    QCOMPARE(int(std::uint8_t(group[at])), size);
    QCOMPARE(int(std::uint8_t(group[at + 1])), size);
    QCOMPARE(int(std::uint8_t(group[at + 2])), colours);
    QCOMPARE(int(group[at + 3]), 0);
    QCOMPARE(u16(group, at + 4), 1);
    QCOMPARE(u16(group, at + 6), bitsPerPixel);
    QCOMPARE(u32(group, at + 8), std::uint32_t(bytes));
    QCOMPARE(u16(group, at + 12), id);
    QCOMPARE(resourceData(rtIcon, id).size(), qsizetype(bytes));
}

void TestProgramResources::iconImages_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("bitsPerPixel");
    QTest::addColumn<QList<std::uint32_t>>("palette");
    QTest::addColumn<bool>("transparentAround");
    // The SHA-256 of the image as the program carries it: a drawing changed on purpose changes
    // it here in the same commit, once the change is looked at in the pictures iconart writes
    // beside it (build/resources/tressac-16.png and tressac-32.png).
    QTest::addColumn<QByteArray>("sha256");

    const QList<std::uint32_t> vga = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                      0x008080, 0x808080, 0xc0c0c0, 0xff0000, 0x00ff00, 0xffff00,
                                      0x0000ff, 0xff00ff, 0x00ffff, 0xffffff};
    QTest::newRow("30001")
        << 30001 << 32 << 1 << QList<std::uint32_t>{0x000000, 0xffffff} << false
        << QByteArray("c71507a4aa44baee873920028cdd4a0b98443fa067bf39bca5e6c0be10c5373d");
    QTest::newRow("30002")
        << 30002 << 32 << 4 << vga << true
        << QByteArray("fff2a5579a155a7951b47f1f76f8243f46567079521570f458bce3feda7c67f2");
    QTest::newRow("30003")
        << 30003 << 16 << 4 << vga << true
        << QByteArray("f71292989fa6ca5866aacc4d5cc6546efb96659ef866ec84fddf83f12de73496");
}

// The header and palette exactly; of the drawing, which colours it uses and whether its
// corners are transparent; the whole image by its digest.
void TestProgramResources::iconImages()
{
    QFETCH(int, id);
    QFETCH(int, size);
    QFETCH(int, bitsPerPixel);
    QFETCH(QList<std::uint32_t>, palette);
    QFETCH(bool, transparentAround);
    QFETCH(QByteArray, sha256);

    const QByteArray image = resourceData(rtIcon, id);
    QCOMPARE(QCryptographicHash::hash(image, QCryptographicHash::Sha256).toHex(), sha256);
    QCOMPARE(u32(image, 0), 40u);
    QCOMPARE(u32(image, 4), std::uint32_t(size));
    QCOMPARE(u32(image, 8), std::uint32_t(size * 2));
    QCOMPARE(u16(image, 12), 1);
    QCOMPARE(u16(image, 14), bitsPerPixel);
    QCOMPARE(u32(image, 16), 0u);

    QList<std::uint32_t> colours;
    for (qsizetype i = 0; i < palette.size(); ++i)
        colours << (u32(image, 40 + i * 4) & 0xffffff);
    QCOMPARE(colours, palette);

    const qsizetype pixels = 40 + palette.size() * 4;
    const qsizetype colourStride = (size * bitsPerPixel + 31) / 32 * 4;
    const qsizetype maskStride = (size + 31) / 32 * 4;
    const qsizetype mask = pixels + colourStride * size;
    QCOMPARE(image.size(), mask + maskStride * size);

    QSet<std::uint32_t> used;
    for (int row = 0; row < size; ++row)
        for (int x = 0; x < size; ++x) {
            if (image[mask + row * maskStride + x / 8] & (0x80 >> (x % 8)))
                continue;
            const int bits =
                std::uint8_t(image[pixels + row * colourStride + x * bitsPerPixel / 8]);
            const int shift = 8 - bitsPerPixel - (x * bitsPerPixel) % 8;
            used << palette[(bits >> shift) & ((1 << bitsPerPixel) - 1)];
        }
    if (bitsPerPixel == 1) {
        QCOMPARE(used, QSet<std::uint32_t>({0x000000, 0xffffff}));
    } else {
        // Outline, title bar, the line under it, the window and its shadow.
        QCOMPARE(used, QSet<std::uint32_t>({0x000000, 0x00ffff, 0xc0c0c0, 0xffffff, 0x808080}));
    }
    const bool cornerMasked = image[mask] & 0x80;
    QCOMPARE(cornerMasked, transparentAround);
}

void TestProgramResources::icoFileHoldsTheSameImages()
{
    const QByteArray ico = readFile(ICO_FILE);
    QCOMPARE(u16(ico, 4), 3);
    for (int entry = 0; entry < 3; ++entry) {
        const qsizetype at = 6 + entry * 16;
        const QByteArray image = ico.mid(u32(ico, at + 12), u32(ico, at + 8));
        QCOMPARE(image, resourceData(rtIcon, 30001 + entry));
    }
}

// The window's icon, drawn from the same pixel maps, pinned by its pixels: Qt's PNG writer
// may store the same pixels in other bytes from one version to the next.
void TestProgramResources::windowIcon_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QByteArray>("sha256"); // of each pixel as A, R, G, B, row by row from the top
    const struct {
        int size;
        const char *sha256;
    } icons[] = {
        {16, "c33722f35b4ac6b72a6c4755d7f996ab5fa66add16fa180f44f006b0b21c1843"},
        {32, "ab94301d72d648308d7a63bd399f72f37a82dcbb162cfa167d3acbbdce60bd33"},
    };
    for (const auto &icon : icons)
        QTest::addRow("%d", icon.size) << icon.size << QByteArray(icon.sha256);
}

void TestProgramResources::windowIcon()
{
    QFETCH(int, size);
    QFETCH(QByteArray, sha256);

    const QString path = QStringLiteral(ICON_DIR "/tressac-%1.png").arg(size);
    const QImage icon(path);
    QCOMPARE(icon.size(), QSize(size, size));
    QCryptographicHash pixels(QCryptographicHash::Sha256);
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x) {
            const QRgb argb = icon.pixel(x, y);
            const char bytes[] = {char(qAlpha(argb)), char(qRed(argb)), char(qGreen(argb)),
                                  char(qBlue(argb))};
            pixels.addData(QByteArrayView(bytes, 4));
        }
    QCOMPARE(pixels.result().toHex(), sha256);
}

void TestProgramResources::versionFixedPart()
{
    const QByteArray data = resourceData(rtVersion, 1);
    const Block root = versionInfo();
    QCOMPARE(root.key, QStringLiteral("VS_VERSION_INFO"));
    QCOMPARE(qsizetype(root.length), data.size());
    QCOMPARE(root.type, 0);
    QCOMPARE(root.value.size(), qsizetype(52));

    const QByteArray &v = root.value;
    QCOMPARE(u32(v, 0), 0xfeef04bdu);
    QCOMPARE(u32(v, 4), 0x00010000u); // structure version 1.0
    QCOMPARE(u32(v, 8), 0x00010000u); // file version 1.0.0.0
    QCOMPARE(u32(v, 12), 0u);
    QCOMPARE(u32(v, 16), 0x00010000u); // product version 1.0.0.0
    QCOMPARE(u32(v, 20), 0u);
    QCOMPARE(u32(v, 24), 0u); // flags mask
    QCOMPARE(u32(v, 28), 0u); // flags
    QCOMPARE(u32(v, 32), 4u); // 32-bit Windows
    QCOMPARE(u32(v, 36), 1u); // application
    QCOMPARE(u32(v, 40), 0u); // subtype
    QCOMPARE(u32(v, 44), 0u); // date
    QCOMPARE(u32(v, 48), 0u);
}

void TestProgramResources::versionStrings()
{
    const Block root = versionInfo();
    QCOMPARE(keys(root), QStringList({"StringFileInfo", "VarFileInfo"}));
    const Block &stringInfo = root.children[0];
    QCOMPARE(keys(stringInfo), QStringList({"040904B0"}));

    QStringList entries;
    for (const Block &entry : stringInfo.children[0].children) {
        QCOMPARE(entry.type, 1);
        QVERIFY(entry.children.isEmpty());
        entries << entry.key + u'=' + text(entry.value);
    }
    QCOMPARE(entries, QStringList({"CompanyName=Lumparde", "ProductName=tressac",
                                   "FileVersion=1.00", "ProductVersion=1.00",
                                   "InternalName=tressac", "OriginalFilename=tressac.exe"}));
}

void TestProgramResources::versionTranslation()
{
    const Block root = versionInfo();
    QCOMPARE(keys(root).value(1), QStringLiteral("VarFileInfo"));
    const Block &varInfo = root.children[1];
    QCOMPARE(keys(varInfo), QStringList({"Translation"}));
    const Block &translation = varInfo.children[0];
    QCOMPARE(translation.type, 0);
    QCOMPARE(translation.value.size(), qsizetype(4));
    QCOMPARE(u16(translation.value, 0), 0x0409);
    QCOMPARE(u16(translation.value, 2), 0x04b0);
}

QTEST_APPLESS_MAIN(TestProgramResources)
#include "tst_programresources.moc"
