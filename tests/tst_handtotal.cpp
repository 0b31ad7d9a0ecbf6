#include "form1.h"

#include <QTest>

// Hands are written as card codes: rank = code mod 13 (0 a king), so 1 is an ace of clubs,
// 13 the king of diamonds, 14 the ace of diamonds.
class TestHandTotal : public QObject
{
    Q_OBJECT

private slots:
    void totals_data();
    void totals();
    void sideNames_data();
    void sideNames();
    void aceFlagDoesNotCarryOver();
};

void TestHandTotal::totals_data()
{
    QTest::addColumn<QList<int>>("cards");
    QTest::addColumn<int>("total");

    QTest::newRow("ace") << QList<int>{1} << 11;
    QTest::newRow("ace, king") << QList<int>{1, 13} << 21;
    QTest::newRow("ace, ace") << QList<int>{1, 14} << 12;
    QTest::newRow("ace, 5, 5") << QList<int>{27, 5, 18} << 21;
    QTest::newRow("ace, 6, 5") << QList<int>{40, 6, 5} << 12;
    QTest::newRow("ace, ace, 9") << QList<int>{1, 14, 9} << 21;
    QTest::newRow("queen, 10") << QList<int>{12, 23} << 20;
    QTest::newRow("7") << QList<int>{7} << 7;
    QTest::newRow("10, J, Q, K, 10") << QList<int>{10, 11, 12, 13, 36} << 50;
    QTest::newRow("kings count 10") << QList<int>{13, 26, 39, 52} << 40;
    QTest::newRow("2") << QList<int>{2} << 2;
    QTest::newRow("none counted") << QList<int>{} << 0;
}

void TestHandTotal::totals()
{
    QFETCH(QList<int>, cards);
    QFETCH(int, total);

    Form1 form;
    for (int i = 0; i < cards.size(); ++i) {
        form.OrdiCards[i + 1] = std::uint8_t(cards[i]);
        form.PlayerCards[i + 1] = std::uint8_t(cards[i]);
    }
    const auto count = std::uint8_t(cards.size());
    QCOMPARE(int(form.HandTotal(count, QStringLiteral("ordi"))), total);
    QCOMPARE(int(form.HandTotal(count, QStringLiteral("player"))), total);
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

QTEST_MAIN(TestHandTotal)
#include "tst_handtotal.moc"
