#include "testform.h"

#include <QTest>

// The computer holds 10 and 6 (16) in every row, so a stand would make it draw.
static const QList<int> ordiHand{23, 19, 2, 3, 4};

class TestPlayerTurn : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void hits_data();
    void hits();
    void clickDuringTheBoxStartsNothing();
};

void TestPlayerTurn::hits_data()
{
    QTest::addColumn<QList<int>>("player");
    QTest::addColumn<int>("hits");
    QTest::addColumn<QString>("total");
    QTest::addColumn<bool>("bust");

    QTest::newRow("21 on three cards")
        << QList<int>{10, 5, 6, 7, 8} << 1 << QStringLiteral("Total : 21") << false;
    QTest::newRow("21 on four cards")
        << QList<int>{5, 6, 20, 16, 8} << 2 << QStringLiteral("Total : 21") << false;
    QTest::newRow("ace counts 11 on three")
        << QList<int>{1, 5, 18, 7, 8} << 1 << QStringLiteral("Total : 21") << false;
    QTest::newRow("ace back to 1 on three")
        << QList<int>{1, 5, 6, 7, 8} << 1 << QStringLiteral("Total : 12") << false;
    QTest::newRow("over on the third card")
        << QList<int>{10, 9, 5, 7, 8} << 1 << QStringLiteral("Total : 24") << true;
    QTest::newRow("over on the fifth card")
        << QList<int>{5, 6, 18, 17, 9} << 3 << QStringLiteral("Total : 29") << true;
    QTest::newRow("two aces then court cards")
        << QList<int>{1, 14, 11, 12, 13} << 2 << QStringLiteral("Total : 22") << true;
}

// A hit shows the card and the total. At 21 or less the turn goes on; over 21 the computer
// shows its second card and wins at once, with no pause, the player's cards left as they were.
void TestPlayerTurn::hits()
{
    QFETCH(QList<int>, player);
    QFETCH(int, hits);
    QFETCH(QString, total);
    QFETCH(bool, bust);

    TestForm form;
    form.deal(ordiHand + player);
    for (int i = 0; i < hits; ++i)
        form.Command1_Click();

    QCOMPARE(int(form.PlayerShown), 2 + hits);
    QCOMPARE(form.text(Form1::Label1(23)), total);
    for (int i = 1; i <= 5; ++i)
        QCOMPARE(form.shownName(Form1::Image1(i + 5)),
                 i <= 2 + hits ? cardNames[player[i - 1]] : QStringLiteral("Dos de carte"));
    QVERIFY(form.pauses.isEmpty());
    if (!bust) {
        QVERIFY(form.boxes.isEmpty());
        QCOMPARE(int(form.OrdiShown), 1);
        QCOMPARE(form.text(Form1::Label1(0)), QStringLiteral("Total : 10"));
        QCOMPARE(form.shownName(2), QStringLiteral("Dos de carte"));
        QCOMPARE(form.text(Form1::Label2), QStringLiteral("Joueur   0 - 0   Ordinateur"));
        QCOMPARE(form.buttons(), (QList<bool>{true, false, true}));
        return;
    }
    QCOMPARE(form.boxes.size(), 1);
    QCOMPARE(form.boxes[0].prompt, QStringLiteral("l'ordi gagne !"));
    QCOMPARE(form.boxes[0].title, QStringLiteral("Dommage !"));
    QCOMPARE(form.boxes[0].style, 48);
    QCOMPARE(form.boxes[0].scoreLine, QStringLiteral("Joueur   0 - 0   Ordinateur"));
    QCOMPARE(int(form.OrdiShown), 2);
    QCOMPARE(form.text(Form1::Label1(0)), QStringLiteral("Total : 16"));
    QCOMPARE(form.shownName(2), cardNames[ordiHand[1]]);
    QCOMPARE(form.shownName(3), QStringLiteral("Dos de carte"));
    QCOMPARE(form.text(Form1::Label2), QStringLiteral("Joueur   0 - 1   Ordinateur"));
    QCOMPARE(form.buttons(), (QList<bool>{false, true, false}));
}

// An access key's click lands a moment after the key; landing while the outcome box is up,
// it must not turn up another card nor count the deal twice.
void TestPlayerTurn::clickDuringTheBoxStartsNothing()
{
    TestForm form;
    form.duringBox = [&] { form.buttonWidget(Form1::Command1)->click(); };
    form.deal(ordiHand + QList<int>{10, 9, 5, 7, 8});
    form.buttonWidget(Form1::Command1)->click();

    QCOMPARE(form.boxes.size(), 1);
    QCOMPARE(int(form.PlayerShown), 3);
    QCOMPARE(form.text(Form1::Label2), QStringLiteral("Joueur   0 - 1   Ordinateur"));
}

// Any warning fails the test that caused it.
void TestPlayerTurn::init()
{
    failOnEveryWarning();
}

QTEST_MAIN(TestPlayerTurn)
#include "tst_playerturn.moc"
