#include "rules.h"
#include "testform.h"

#include <QSet>
#include <QTest>

#include <bit>
#include <random>

class TestDealing : public QObject
{
    Q_OBJECT

private slots:
    void randomDeals();
    void windowDealsWhatTheRulesDraw();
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

// A thousand deals through the window, boxes answered and pauses skipped, each seeded from
// its own clock reading: the window deals the cards the rules draw from the same seed (the
// generator seeded with the reading's bits), stores their totals and plays each deal out.
void TestDealing::windowDealsWhatTheRulesDraw()
{
    TestForm form;
    for (int deal = 1; deal <= 1000; ++deal) {
        form.clock = 1.0f + float(deal) / 64.0f;
        form.Command2_Click();

        std::mt19937 generator(std::bit_cast<std::uint32_t>(form.clock));
        std::int16_t dealt[53] = {};
        std::uint8_t codes[11] = {};
        for (int i = 1; i <= 10; ++i) {
            codes[i] = rules::drawUndealt(dealt, [&] { return rules::unitFloat(generator()); });
            dealt[codes[i]] = -1;
        }
        for (int i = 1; i <= 5; ++i) {
            QCOMPARE(form.OrdiCards[i], codes[i]);
            QCOMPARE(form.PlayerCards[i], codes[i + 5]);
        }
        for (int code = 1; code <= 52; ++code)
            QCOMPARE(form.DealtCards[code], dealt[code]);
        for (std::uint8_t k = 1; k <= 5; ++k) {
            QCOMPARE(form.OrdiTotals[k], rules::handTotal({codes + 1, k}));
            QCOMPARE(form.PlayerTotals[k], rules::handTotal({codes + 6, k}));
        }

        // Half the deals stand at once, the others draw to the fifth card or over; each ends
        // in one box, and its point goes to the side it names.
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
