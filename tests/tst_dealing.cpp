#include "testform.h"

#include <QSet>
#include <QTest>

class TestDealing : public QObject
{
    Q_OBJECT

private slots:
    void randomDeals();
    void dealsFollowTheClock_data();
    void dealsFollowTheClock();
    void everyDealEndsInOneBox();
    void extremeDraws();
    void dealtCardIsDrawnAgain();
    void labels_data();
    void labels();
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
        for (std::uint8_t k = 1; k <= 5; ++k) {
            QCOMPARE(form.OrdiTotals[k], form.HandTotal(k, QStringLiteral("ordi")));
            QCOMPARE(form.PlayerTotals[k], form.HandTotal(k, QStringLiteral("player")));
        }
        QCOMPARE(int(form.OrdiShown), 1);
        QCOMPARE(int(form.PlayerShown), 2);
        QCOMPARE(form.text(Form1::Label1(0)), Form1::totalCaption(form.OrdiTotals[1]));
        QCOMPARE(form.text(Form1::Label1(23)), Form1::totalCaption(form.PlayerTotals[2]));
        for (int place = 1; place <= 10; ++place) {
            const bool faceUp = place == 1 || place == 6 || place == 7;
            const int code = place <= 5 ? form.OrdiCards[place] : form.PlayerCards[place - 5];
            QCOMPARE(form.shownName(place),
                     faceUp ? form.cardName(code) : QStringLiteral("Dos de carte"));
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

void TestDealing::labels_data()
{
    QTest::addColumn<QList<int>>("codes");
    QTest::addColumn<QString>("ordi");
    QTest::addColumn<QString>("player");

    QTest::newRow("ace and king; ace")
        << QList<int>{1, 2, 3, 4, 5, 14, 26, 6, 7, 8} << QStringLiteral("Total : 11")
        << QStringLiteral("Total : 21");
    QTest::newRow("two aces; king") << QList<int>{13, 2, 3, 4, 5, 27, 40, 6, 7, 8}
                                    << QStringLiteral("Total : 10") << QStringLiteral("Total : 12");
    QTest::newRow("seven; queen and 10")
        << QList<int>{7, 2, 3, 4, 5, 12, 23, 6, 8, 9} << QStringLiteral("Total : 7")
        << QStringLiteral("Total : 20");
}

void TestDealing::labels()
{
    QFETCH(QList<int>, codes);
    QFETCH(QString, ordi);
    QFETCH(QString, player);

    TestForm form;
    form.deal(codes);
    QCOMPARE(form.text(Form1::Label1(0)), ordi);
    QCOMPARE(form.text(Form1::Label1(23)), player);
}

QTEST_MAIN(TestDealing)
#include "tst_dealing.moc"
