#include "fixtures.h"
#include "form1.h"

#include <QTest>

// Hands are written as card codes: rank = code mod 13 (0 a king), so 1 is an ace of clubs,
// 13 the king of diamonds, 14 the ace of diamonds.
class TestHandTotal : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void totals_data();
    void totals();
    void sideNames_data();
    void sideNames();
    void aceFlagDoesNotCarryOver();
};

// The totals themselves are the rules' (tst_rules); here each side's procedure counts its
// own hand's first count cards, from position 1.
void TestHandTotal::totals_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("ordi");
    QTest::addColumn<int>("player");

    // The computer holds ace, king, 5, 6, ace; the player 10, 2, ace, 9, ace.
    QTest::newRow("none") << 0 << 0 << 0;
    QTest::newRow("one") << 1 << 11 << 10;
    QTest::newRow("two") << 2 << 21 << 12;
    QTest::newRow("three") << 3 << 16 << 13;
    QTest::newRow("four") << 4 << 22 << 22;
    QTest::newRow("five") << 5 << 23 << 23;
}

void TestHandTotal::totals()
{
    QFETCH(int, count);
    QFETCH(int, ordi);
    QFETCH(int, player);

    Form1 form;
    const std::uint8_t ordiCards[] = {1, 13, 5, 6, 27};
    const std::uint8_t playerCards[] = {10, 2, 14, 9, 40};
    for (int i = 0; i < 5; ++i) {
        form.OrdiCards[i + 1] = ordiCards[i];
        form.PlayerCards[i + 1] = playerCards[i];
    }
    QCOMPARE(int(form.HandTotal(std::uint8_t(count), QStringLiteral("ordi"))), ordi);
    QCOMPARE(int(form.HandTotal(std::uint8_t(count), QStringLiteral("player"))), player);
}

void TestHandTotal::sideNames_data()
{
    QTest::addColumn<QString>("side");
    QTest::newRow("capitalised") << QStringLiteral("Ordi");
    QTest::newRow("upper case") << QStringLiteral("PLAYER");
    QTest::newRow("trailing space") << QStringLiteral("player ");
    QTest::newRow("empty") << QString();
}

void TestHandTotal::sideNames()
{
    QFETCH(QString, side);
    Form1 form;
    for (int i = 1; i <= 5; ++i)
        form.OrdiCards[i] = form.PlayerCards[i] = std::uint8_t(i);
    QCOMPARE(int(form.HandTotal(5, side)), 0);
}

void TestHandTotal::aceFlagDoesNotCarryOver()
{
    Form1 form;
    form.OrdiCards[1] = 1;   // ace
    form.PlayerCards[1] = 5; // five
    QCOMPARE(int(form.HandTotal(1, QStringLiteral("ordi"))), 11);
    QCOMPARE(int(form.HandTotal(1, QStringLiteral("player"))), 5);
}

// Any warning fails the test that caused it.
void TestHandTotal::init()
{
    failOnEveryWarning();
}

QTEST_MAIN(TestHandTotal)
#include "tst_handtotal.moc"
