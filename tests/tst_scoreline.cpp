#include "testform.h"

#include <QTest>

class TestScoreLine : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void points_data();
    void points();
    void scoreStopsAtItsLimit();
    void newGameMidDeal();
    void newGameAtStart();
};

void TestScoreLine::points_data()
{
    QTest::addColumn<QStringList>("sides");
    QTest::addColumn<QString>("line");

    const QString o = QStringLiteral("ordi");
    const QString p = QStringLiteral("player");
    QTest::newRow("none") << QStringList{} << QStringLiteral("Joueur   0 - 0   Ordinateur");
    QTest::newRow("1 - 0") << QStringList{p} << QStringLiteral("Joueur   1 - 0   Ordinateur");
    QTest::newRow("2 - 2") << QStringList{p, o, o, p}
                           << QStringLiteral("Joueur   2 - 2   Ordinateur");
    QStringList tenThree;
    for (int i = 0; i < 10; ++i)
        tenThree << p;
    tenThree << o << o << o;
    QTest::newRow("10 - 3") << tenThree << QStringLiteral("Joueur   10 - 3   Ordinateur");
    QTest::newRow("other names score nothing")
        << QStringList{QStringLiteral("Ordi"), QStringLiteral("Player"), QStringLiteral("player "),
                       QString()}
        << QStringLiteral("Joueur   0 - 0   Ordinateur");
}

void TestScoreLine::points()
{
    QFETCH(QStringList, sides);
    QFETCH(QString, line);

    TestForm form;
    QCOMPARE(form.text(Form1::Label2), QStringLiteral("Joueur   0 - 0   Ordinateur"));
    for (const QString &side : sides)
        form.AddPoint(side);
    QCOMPARE(form.text(Form1::Label2), line);
}

void TestScoreLine::scoreStopsAtItsLimit()
{
    TestForm form;
    form.PlayerScore = 32766;
    form.OrdiScore = 32767;
    form.AddPoint(QStringLiteral("player"));
    form.AddPoint(QStringLiteral("player"));
    form.AddPoint(QStringLiteral("ordi"));
    QCOMPARE(form.text(Form1::Label2), QStringLiteral("Joueur   32767 - 32767   Ordinateur"));
}

// A new game in the player's turn drops the deal: no point, no message, a clear table.
void TestScoreLine::newGameMidDeal()
{
    TestForm form;
    for (int i = 0; i < 7; ++i)
        form.AddPoint(QStringLiteral("player"));
    for (int i = 0; i < 5; ++i)
        form.AddPoint(QStringLiteral("ordi"));
    form.deal({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    form.Command1_Click();
    form.mnunew_Click();

    for (int place = 1; place <= 10; ++place)
        QCOMPARE(form.shownName(place), QStringLiteral("Dos de carte"));
    QCOMPARE(form.text(Form1::Label1(0)), QString());
    QCOMPARE(form.text(Form1::Label1(23)), QString());
    QCOMPARE(form.text(Form1::Label2), QStringLiteral("Joueur   0 - 0   Ordinateur"));
    QCOMPARE(form.buttons(), (QList<bool>{false, true, false}));
    QVERIFY(form.boxes.isEmpty());
    QCOMPARE(form.PlayerScore, std::int16_t(0));
    QCOMPARE(form.OrdiScore, std::int16_t(0));

    // The next deal starts from a full deck.
    form.deal({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    QCOMPARE(int(form.PlayerCards[3]), 8);
}

void TestScoreLine::newGameAtStart()
{
    TestForm form;
    const QImage back = form.placePicture(1);
    form.mnunew_Click();
    QCOMPARE(form.placePicture(1), back);
    QCOMPARE(form.text(Form1::Label2), QStringLiteral("Joueur   0 - 0   Ordinateur"));
    QCOMPARE(form.buttons(), (QList<bool>{false, true, false}));
}

// Any warning fails the test that caused it.
void TestScoreLine::init()
{
    failOnEveryWarning();
}

QTEST_MAIN(TestScoreLine)
#include "tst_scoreline.moc"
