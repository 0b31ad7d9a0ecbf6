#include "rules.h"

#include <QTest>

#include <array>
#include <cstdlib>
#include <vector>

using rules::Outcome;

namespace rules
{
// How QCOMPARE prints an outcome.
char *toString(Outcome outcome)
{
    static const char *const names[] = {"None", "OrdiWins", "OrdiLoses", "Tie"};
    return qstrdup(names[int(outcome)]);
}
} // namespace rules

// Hands are written as card codes: rank = code mod 13 (0 a king), so 1 is an ace of clubs,
// 13 the king of diamonds, 14 the ace of diamonds.
static_assert(rules::handTotal(std::array<std::uint8_t, 2>{1, 13}) == 21);

class TestRules : public QObject
{
    Q_OBJECT

private slots:
    void cardValue_data();
    void cardValue();
    void handTotal_data();
    void handTotal();
    void afterTwoCards_data();
    void afterTwoCards();
    void afterCard_data();
    void afterCard();
    void afterFifthCard_data();
    void afterFifthCard();
    void unitFloat_data();
    void unitFloat();
    void cardDrawn_data();
    void cardDrawn();
    void everyCodeDrawnByItsShareOfTheUnit();
    void drawUndealtDrawsAgain();
};

void TestRules::cardValue_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("value");

    for (int ace : {1, 14, 27, 40})
        QTest::addRow("ace %d", ace) << ace << 1;
    for (int king : {13, 26, 39, 52})
        QTest::addRow("king %d", king) << king << 10;
    QTest::newRow("jack") << 11 << 10;
    QTest::newRow("queen") << 12 << 10;
    QTest::newRow("10") << 10 << 10;
    QTest::newRow("2") << 2 << 2;
    QTest::newRow("9 of spades") << 48 << 9;
}

void TestRules::cardValue()
{
    QFETCH(int, code);
    QFETCH(int, value);
    QCOMPARE(rules::cardValue(std::uint8_t(code)), value);
}

void TestRules::handTotal_data()
{
    QTest::addColumn<QList<int>>("cards");
    QTest::addColumn<int>("total");

    QTest::newRow("ace") << QList<int>{1} << 11;
    QTest::newRow("ace, king") << QList<int>{1, 13} << 21;
    QTest::newRow("ace, ace") << QList<int>{1, 14} << 12;
    QTest::newRow("ace, 5, 5") << QList<int>{27, 5, 18} << 21;
    QTest::newRow("ace, 6, 5") << QList<int>{40, 6, 5} << 12;
    QTest::newRow("ace, ace, 9") << QList<int>{1, 14, 9} << 21;
    QTest::newRow("four aces") << QList<int>{1, 14, 27, 40} << 14;
    QTest::newRow("ace, 10: soft 21") << QList<int>{1, 10} << 21;
    QTest::newRow("ace, 10, king: ace back to 1") << QList<int>{1, 10, 13} << 21;
    QTest::newRow("ace, 2, 3, 4, 5: 15 counts hard") << QList<int>{1, 2, 3, 4, 5} << 15;
    QTest::newRow("queen, 10") << QList<int>{12, 23} << 20;
    QTest::newRow("7") << QList<int>{7} << 7;
    QTest::newRow("10, J, Q, K, 10") << QList<int>{10, 11, 12, 13, 36} << 50;
    QTest::newRow("kings count 10") << QList<int>{13, 26, 39, 52} << 40;
    QTest::newRow("2") << QList<int>{2} << 2;
    QTest::newRow("none counted") << QList<int>{} << 0;
}

void TestRules::handTotal()
{
    QFETCH(QList<int>, cards);
    QFETCH(int, total);

    const std::vector<std::uint8_t> codes(cards.begin(), cards.end());
    QCOMPARE(int(rules::handTotal(codes)), total);
}

// ordiShown and playerShown are the totals read back from the labels, ordiTotal the stored
// two-card total; in play the first always equals the last.
void TestRules::afterTwoCards_data()
{
    QTest::addColumn<int>("ordiShown");
    QTest::addColumn<int>("playerShown");
    QTest::addColumn<int>("ordiTotal");
    QTest::addColumn<Outcome>("outcome");

    QTest::newRow("ahead on 13 against 12 wins") << 13 << 12 << 13 << Outcome::OrdiWins;
    QTest::newRow("ahead on 21 against 20 wins") << 21 << 20 << 21 << Outcome::OrdiWins;
    QTest::newRow("16 behind 18 draws") << 16 << 18 << 16 << Outcome::None;
    QTest::newRow("17 behind 18 loses") << 17 << 18 << 17 << Outcome::OrdiLoses;
    QTest::newRow("16 ties 16: draws") << 16 << 16 << 16 << Outcome::None;
    QTest::newRow("17 ties 17") << 17 << 17 << 17 << Outcome::Tie;
    QTest::newRow("20 ties 20") << 20 << 20 << 20 << Outcome::Tie;
    QTest::newRow("21 ties 21") << 21 << 21 << 21 << Outcome::Tie;
    QTest::newRow("4 behind 21 draws") << 4 << 21 << 4 << Outcome::None;
    // Being ahead is read from the label; the thresholds from the stored total.
    QTest::newRow("label ahead, stored behind") << 19 << 18 << 10 << Outcome::OrdiWins;
    QTest::newRow("label behind, stored 17 behind") << 10 << 18 << 17 << Outcome::OrdiLoses;
    QTest::newRow("label behind, stored ahead") << 10 << 15 << 20 << Outcome::None;
}

void TestRules::afterTwoCards()
{
    QFETCH(int, ordiShown);
    QFETCH(int, playerShown);
    QFETCH(int, ordiTotal);
    QFETCH(Outcome, outcome);
    QCOMPARE(rules::afterTwoCards(ordiShown, playerShown, ordiTotal), outcome);
}

void TestRules::afterCard_data()
{
    QTest::addColumn<int>("playerShown");
    QTest::addColumn<int>("ordiTotal");
    QTest::addColumn<Outcome>("outcome");

    QTest::newRow("ahead on 15 below 17 draws") << 14 << 15 << Outcome::None;
    QTest::newRow("16 behind 18 draws") << 18 << 16 << Outcome::None;
    QTest::newRow("17 behind 18 loses") << 18 << 17 << Outcome::OrdiLoses;
    QTest::newRow("17 ahead of 16 wins") << 16 << 17 << Outcome::OrdiWins;
    QTest::newRow("19 ahead of 14 wins") << 14 << 19 << Outcome::OrdiWins;
    QTest::newRow("21 ahead of 20 wins") << 20 << 21 << Outcome::OrdiWins;
    QTest::newRow("22 loses") << 12 << 22 << Outcome::OrdiLoses;
    QTest::newRow("26 against 18 loses") << 18 << 26 << Outcome::OrdiLoses;
    QTest::newRow("16 ties 16: draws") << 16 << 16 << Outcome::None;
    QTest::newRow("17 ties 17") << 17 << 17 << Outcome::Tie;
    QTest::newRow("19 ties 19") << 19 << 19 << Outcome::Tie;
    QTest::newRow("21 ties 21") << 21 << 21 << Outcome::Tie;
    QTest::newRow("16 against 15 draws") << 15 << 16 << Outcome::None;
}

void TestRules::afterCard()
{
    QFETCH(int, playerShown);
    QFETCH(int, ordiTotal);
    QFETCH(Outcome, outcome);
    QCOMPARE(rules::afterCard(playerShown, ordiTotal), outcome);
}

// Five cards still at 16 or less: settled on the totals.
void TestRules::afterFifthCard_data()
{
    QTest::addColumn<int>("playerShown");
    QTest::addColumn<int>("ordiTotal");
    QTest::addColumn<Outcome>("outcome");

    QTest::newRow("16 against 15 wins") << 15 << 16 << Outcome::OrdiWins;
    QTest::newRow("16 against 18 loses") << 18 << 16 << Outcome::OrdiLoses;
    QTest::newRow("16 against 16 ties") << 16 << 16 << Outcome::Tie;
    QTest::newRow("15 against 21 loses") << 21 << 15 << Outcome::OrdiLoses;
}

void TestRules::afterFifthCard()
{
    QFETCH(int, playerShown);
    QFETCH(int, ordiTotal);
    QFETCH(Outcome, outcome);
    QCOMPARE(rules::afterFifthCard(playerShown, ordiTotal), outcome);
}

void TestRules::unitFloat_data()
{
    QTest::addColumn<quint32>("draw");
    QTest::addColumn<float>("unit");

    QTest::newRow("lowest") << quint32(0) << 0.0f;
    QTest::newRow("low bits dropped") << quint32(0xff) << 0.0f;
    QTest::newRow("lowest bit kept") << quint32(0x100) << 0x1p-24f;
    QTest::newRow("half") << quint32(0x80000000) << 0.5f;
    QTest::newRow("highest stays below 1") << quint32(0xffffffff) << 0x1.fffffep-1f;
}

void TestRules::unitFloat()
{
    QFETCH(quint32, draw);
    QFETCH(float, unit);
    QCOMPARE(rules::unitFloat(draw), unit);
}

void TestRules::cardDrawn_data()
{
    QTest::addColumn<float>("r");
    QTest::addColumn<int>("code");

    QTest::newRow("0 draws the first card") << 0.0f << 1;
    QTest::newRow("just below 1 draws the last") << 0x1.fffffep-1f << 52;
    QTest::newRow("half draws 27") << 0.5f << 27;
    QTest::newRow("just below 1/52 draws 1") << 0.0192f << 1;
    QTest::newRow("just above 1/52 draws 2") << 0.0193f << 2;
}

void TestRules::cardDrawn()
{
    QFETCH(float, r);
    QFETCH(int, code);
    QCOMPARE(int(rules::cardDrawn(r)), code);
}

// Every code takes exactly its 1/52 of the draws: over all 2^24 values a draw can give.
void TestRules::everyCodeDrawnByItsShareOfTheUnit()
{
    std::vector<int> drawn(53);
    for (std::uint32_t top = 0; top < (1u << 24); ++top)
        ++drawn[rules::cardDrawn(rules::unitFloat(top << 8))];
    QCOMPARE(drawn[0], 0);
    for (int code = 1; code <= 52; ++code)
        QVERIFY2(std::abs(drawn[code] - (1 << 24) / 52) <= 1, qPrintable(QString::number(code)));
}

// A code already dealt is drawn again until a new one comes.
void TestRules::drawUndealtDrawsAgain()
{
    std::int16_t dealt[53] = {};
    dealt[5] = dealt[9] = -1;
    const QList<float> values{4.5f / 52, 8.5f / 52, 4.5f / 52, 0.5f / 52, 51.5f / 52};
    int taken = 0;
    const auto code = rules::drawUndealt(dealt, [&] { return values[taken++]; });
    QCOMPARE(int(code), 1);
    QCOMPARE(taken, 4);
}

QTEST_APPLESS_MAIN(TestRules)
#include "tst_rules.moc"
