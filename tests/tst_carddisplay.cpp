#include "testform.h"

#include <QLabel>
#include <QSet>
#include <QTest>

class TestCardDisplay : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void pictureIds_data();
    void pictureIds();
    void pictureIdsCoverTheFaces();
    void unknownSidesShowNothing_data();
    void unknownSidesShowNothing();
    void showingAgain();
    void placeSizes();
    void clearTable();
};

void TestCardDisplay::pictureIds_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("id");
    const QList<QPair<int, const char *>> rows{{1, "401"},  {12, "412"}, {13, "113"}, {14, "101"},
                                               {26, "213"}, {27, "201"}, {39, "313"}, {40, "301"},
                                               {51, "312"}, {52, "413"}};
    for (const auto &[code, id] : rows)
        QTest::addRow("code %d", code) << code << QString::fromLatin1(id);
}

void TestCardDisplay::pictureIds()
{
    QFETCH(int, code);
    QFETCH(QString, id);
    QCOMPARE(Form1::CardPictureId(std::int16_t(code)), id);
}

// The 52 codes map one-to-one onto the faces 101-113, 201-213, 301-313 and 401-413, and a
// face's rank is the code's rank.
void TestCardDisplay::pictureIdsCoverTheFaces()
{
    QSet<int> ids;
    for (int code = 1; code <= 52; ++code) {
        const int id = Form1::CardPictureId(std::int16_t(code)).toInt();
        QVERIFY2(id / 100 >= 1 && id / 100 <= 4, qPrintable(QString::number(id)));
        QCOMPARE(id % 100, code % 13 == 0 ? 13 : code % 13);
        ids.insert(id);
    }
    QCOMPARE(ids.size(), 52);
}

void TestCardDisplay::unknownSidesShowNothing_data()
{
    QTest::addColumn<QString>("side");
    QTest::newRow("empty") << QString();
    QTest::newRow("Ordi") << QStringLiteral("Ordi");
    QTest::newRow("PLAYER") << QStringLiteral("PLAYER");
    QTest::newRow("ordi ") << QStringLiteral("ordi ");
}

void TestCardDisplay::unknownSidesShowNothing()
{
    QFETCH(QString, side);
    TestForm form;
    form.deal({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    form.OrdiShown = 5;
    form.PlayerShown = 5;
    form.ShowCards(side);
    for (int place : {2, 3, 4, 5, 8, 9, 10})
        QCOMPARE(form.shownName(place), QStringLiteral("Dos de carte"));
}

void TestCardDisplay::showingAgain()
{
    TestForm form;
    form.deal({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    const QImage six = form.placePicture(6);
    form.ShowCards(QStringLiteral("player"));
    QCOMPARE(form.placePicture(6), six);
    QCOMPARE(form.shownName(8), QStringLiteral("Dos de carte"));

    form.PlayerShown = 3;
    form.ShowCards(QStringLiteral("player"));
    QCOMPARE(form.placePicture(6), six);
    QCOMPARE(form.shownName(7), QStringLiteral("7 de trèfle"));
    QCOMPARE(form.shownName(8), QStringLiteral("8 de trèfle"));
    QCOMPARE(form.shownName(9), QStringLiteral("Dos de carte"));

    // With no computer card face up there is nothing to show.
    form.OrdiShown = 0;
    const QImage one = form.placePicture(1);
    form.ShowCards(QStringLiteral("ordi"));
    QCOMPARE(form.placePicture(1), one);
}

// A computer's place takes its picture's size from its first face-up card on, and keeps it
// through later backs; the player's places keep the laid-out size and stretch the picture.
void TestCardDisplay::placeSizes()
{
    TestForm form;
    QCOMPARE(form.placeWidget(1)->size(), QSize(73, 97));
    form.deal({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    QCOMPARE(form.placeWidget(1)->size(), QSize(71, 96));
    QCOMPARE(form.placeWidget(1)->pos(), QPoint(120, 40));
    QCOMPARE(form.placeWidget(2)->size(), QSize(73, 97));
    QCOMPARE(form.placeWidget(6)->size(), QSize(73, 97));
    QVERIFY(form.placeStretch(1));
    QCOMPARE(form.placeWidget(6)->pixmap().size(), QSize(73, 97));

    form.ClearTable();
    QCOMPARE(form.placeWidget(1)->size(), QSize(71, 96));
    QCOMPARE(form.placeWidget(1)->pixmap().size(), QSize(71, 96));
}

void TestCardDisplay::clearTable()
{
    TestForm form;
    form.AddPoint(QStringLiteral("player"));
    form.deal({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    form.Command1_Click();
    form.ClearTable();
    const QImage back = Form1::LoadPicture(CardPictures::Back);
    for (int place = 1; place <= 10; ++place) {
        QCOMPARE(form.shownName(place), QStringLiteral("Dos de carte"));
        QCOMPARE(form.placePicture(place), back);
    }
    QCOMPARE(form.text(Form1::Label1(0)), QString());
    QCOMPARE(form.text(Form1::Label1(23)), QString());
    QCOMPARE(form.text(Form1::Label2), QStringLiteral("Joueur   1 - 0   Ordinateur"));
}

// Any warning fails the test that caused it.
void TestCardDisplay::init()
{
    failOnEveryWarning();
}

QTEST_MAIN(TestCardDisplay)
#include "tst_carddisplay.moc"
