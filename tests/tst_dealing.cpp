#include "testform.h"

#include <QSet>
#include <QTest>

class TestDealing : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void randomDeals();
    void dealsFollowTheClock_data();
    void dealsFollowTheClock();
    void everyDealEndsInOneBox();
    void extremeDraws();
    void dealtCardIsDrawnAgain();
    void dealtHands_data();
    void dealtHands();
};

// Deals on the real generator, each seeded from a different clock reading.
void TestDealing::randomDeals()
{
    TestForm form;
    for (int deal = 0; deal < 500; ++deal) {
        form.clock = 3600.0f + float(deal) * 0.25f;
        form.Command2_Click();

        QSet<int> codes;
        for (int i = 1; i <= 5; ++i) {
            codes.insert(form.OrdiCards[i]);
            codes.insert(form.PlayerCards[i]);
        }
        QCOMPARE(codes.size(), 10);
        for (int code = 1; code <= 52; ++code)
            QCOMPARE(form.DealtCards[code], std::int16_t(codes.contains(code) ? -1 : 0));
        QCOMPARE(int(form.OrdiShown), 1);
        QCOMPARE(int(form.PlayerShown), 2);
        // The totals themselves are written out for the deals of dealtHands.
        QCOMPARE(form.text(Form1::Label1(0)), QStringLiteral("Total : %1").arg(form.OrdiTotals[1]));
        QCOMPARE(form.text(Form1::Label1(23)),
                 QStringLiteral("Total : %1").arg(form.PlayerTotals[2]));
        for (int place = 1; place <= 10; ++place) {
            const bool faceUp = place == 1 || place == 6 || place == 7;
            const int code = place <= 5 ? form.OrdiCards[place] : form.PlayerCards[place - 5];
            QCOMPARE(form.shownName(place),
                     faceUp ? cardNames[code] : QStringLiteral("Dos de carte"));
        }
        QCOMPARE(form.buttons(), (QList<bool>{true, false, true}));
    }
}

// The window seeds the generator with the clock reading's bits and draws the computer's five,
// then the player's five: these readings always deal these cards.
void TestDealing::dealsFollowTheClock_data()
{
    QTest::addColumn<float>("clock");
    QTest::addColumn<QList<int>>("codes");
    QTest::newRow("midnight") << 0.0f << QList<int>{29, 31, 38, 44, 32, 45, 23, 33, 34, 20};
    QTest::newRow("a 64th of a second")
        << 0.015625f << QList<int>{36, 7, 34, 22, 8, 25, 15, 21, 40, 2};
    QTest::newRow("10:30:15.27") << 37815.27f << QList<int>{16, 43, 32, 39, 50, 46, 19, 22, 11, 1};
    QTest::newRow("a moment before midnight")
        << 86399.99f << QList<int>{48, 33, 15, 11, 14, 43, 35, 23, 40, 42};
}

void TestDealing::dealsFollowTheClock()
{
    QFETCH(float, clock);
    QFETCH(QList<int>, codes);
    TestForm form;
    form.clock = 12345.5f;
    form.Command2_Click(); // a deal before, from another reading, changes nothing
    form.clock = clock;
    form.Command2_Click();
    QList<int> dealt;
    for (int i = 1; i <= 5; ++i)
        dealt.append(form.OrdiCards[i]);
    for (int i = 1; i <= 5; ++i)
        dealt.append(form.PlayerCards[i]);
    QCOMPARE(dealt, codes);
}

// A thousand deals through the window, boxes answered and pauses skipped, each seeded from
// its own clock reading: half stand at once, the others draw to the fifth card or over; each
// ends in one box, and its point goes to the side it names.
void TestDealing::everyDealEndsInOneBox()
{
    TestForm form;
    for (int deal = 1; deal <= 1000; ++deal) {
        form.clock = 1.0f + float(deal) / 64.0f;
        form.Command2_Click();
        const qsizetype boxes = form.boxes.size();
        const QList<int> scores{form.PlayerScore, form.OrdiScore};
        if (deal % 2)
            form.Command3_Click();
        else
            while (form.enabled(Form1::Command1))
                form.Command1_Click();
        QCOMPARE(form.boxes.size(), boxes + 1);
        const QString prompt = form.boxes.last().prompt;
        const QList<int> point{form.PlayerScore - scores[0], form.OrdiScore - scores[1]};
        const QList<int> expected = prompt == QStringLiteral("l'ordi gagne !")  ? QList<int>{0, 1}
                                    : prompt == QStringLiteral("l'ordi perd !") ? QList<int>{1, 0}
                                                                                : QList<int>{0, 0};
        QCOMPARE(point, expected);
        QCOMPARE(form.buttons(), (QList<bool>{false, true, false}));
    }
}

// The lowest and highest values the generator can give draw the first and the last card.
void TestDealing::extremeDraws()
{
    TestForm form;
    form.draws = {0.0f, 0x1.fffffep-1f};
    form.Command2_Click();
    QCOMPARE(int(form.OrdiCards[1]), 1);
    QCOMPARE(int(form.OrdiCards[2]), 52);
}

// A code already dealt is drawn again until a new one comes; the next deal has a full deck.
void TestDealing::dealtCardIsDrawnAgain()
{
    TestForm form;
    form.script({5, 5, 5, 9, 1, 2, 3, 4, 6, 7, 8, 10});
    form.Command2_Click();
    QCOMPARE(int(form.OrdiCards[1]), 5);
    QCOMPARE(int(form.OrdiCards[2]), 9);
    QCOMPARE(int(form.PlayerCards[5]), 10);

    form.deal({5, 9, 1, 2, 3, 4, 6, 7, 8, 10});
    QCOMPARE(int(form.OrdiCards[1]), 5);
    QCOMPARE(int(form.PlayerCards[5]), 10);
}

// Each hand's totals on one to five cards are kept from the deal on; the labels show the
// computer's first card and the player's two, as do the places.
void TestDealing::dealtHands_data()
{
    QTest::addColumn<QList<int>>("codes");
    QTest::addColumn<QList<int>>("ordiTotals");
    QTest::addColumn<QList<int>>("playerTotals");
    QTest::addColumn<QString>("ordi");
    QTest::addColumn<QString>("player");
    QTest::addColumn<QStringList>("shown"); // places 1, 6 and 7

    QTest::newRow("ace and king; ace")
        << QList<int>{1, 2, 3, 4, 5, 14, 26, 6, 7, 8} << QList<int>{11, 13, 16, 20, 15}
        << QList<int>{11, 21, 17, 24, 32} << QStringLiteral("Total : 11")
        << QStringLiteral("Total : 21")
        << QStringList{QStringLiteral("As de trèfle"), QStringLiteral("As de carreau"),
                       QStringLiteral("Roi de cœur")};
    QTest::newRow("two aces; king")
        << QList<int>{13, 2, 3, 4, 5, 27, 40, 6, 7, 8} << QList<int>{10, 12, 15, 19, 24}
        << QList<int>{11, 12, 18, 15, 23} << QStringLiteral("Total : 10")
        << QStringLiteral("Total : 12")
        << QStringList{QStringLiteral("Roi de carreau"), QStringLiteral("As de cœur"),
                       QStringLiteral("As de pique")};
    QTest::newRow("seven; queen and 10")
        << QList<int>{7, 2, 3, 4, 5, 12, 23, 6, 8, 9} << QList<int>{7, 9, 12, 16, 21}
        << QList<int>{10, 20, 26, 34, 43} << QStringLiteral("Total : 7")
        << QStringLiteral("Total : 20")
        << QStringList{QStringLiteral("7 de trèfle"), QStringLiteral("Dame de trèfle"),
                       QStringLiteral("10 de carreau")};
    QTest::newRow("ace third, 21 on five; ace second")
        << QList<int>{9, 14, 10, 11, 12, 2, 3, 40, 28, 29} << QList<int>{9, 20, 20, 30, 40}
        << QList<int>{2, 5, 16, 18, 21} << QStringLiteral("Total : 9")
        << QStringLiteral("Total : 5")
        << QStringList{QStringLiteral("9 de trèfle"), QStringLiteral("2 de trèfle"),
                       QStringLiteral("3 de trèfle")};
}

void TestDealing::dealtHands()
{
    QFETCH(QList<int>, codes);
    QFETCH(QList<int>, ordiTotals);
    QFETCH(QList<int>, playerTotals);
    QFETCH(QString, ordi);
    QFETCH(QString, player);
    QFETCH(QStringList, shown);

    TestForm form;
    form.deal(codes);
    QList<int> ordiKept, playerKept;
    for (int k = 1; k <= 5; ++k) {
        ordiKept << form.OrdiTotals[k];
        playerKept << form.PlayerTotals[k];
    }
    QCOMPARE(ordiKept, ordiTotals);
    QCOMPARE(playerKept, playerTotals);
    QCOMPARE(form.text(Form1::Label1(0)), ordi);
    QCOMPARE(form.text(Form1::Label1(23)), player);
    QCOMPARE((QStringList{form.shownName(1), form.shownName(6), form.shownName(7)}), shown);
}

// Any warning fails the test that caused it.
void TestDealing::init()
{
    failOnEveryWarning();
}

QTEST_MAIN(TestDealing)
#include "tst_dealing.moc"
