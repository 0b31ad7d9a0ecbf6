#include "testform.h"

#include <QTest>

#include <array>
#include <set>

static constexpr int Deals = 100000;

class TestSoak : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void deals();
};

void TestSoak::deals()
{
    // seen[position][code]: positions 0-4 the computer's cards, 5-9 the player's.
    std::array<std::array<int, 53>, 10> seen = {};

    // The window deals as the player's clicks do, each from a clock reading of its own.
    TestForm form;
    const auto *ordi = form.OrdiCards + 1;
    const auto *player = form.PlayerCards + 1;
    for (int n = 1; n <= Deals; ++n) {
        form.clock = 1.0f + float(n) / 64.0f;
        form.Command2_Click();

        std::set<int> codes;
        for (int i = 0; i < 5; ++i) {
            codes.insert(ordi[i]);
            codes.insert(player[i]);
            ++seen[i][ordi[i]];
            ++seen[i + 5][player[i]];
        }
        if (codes.size() != 10 || *codes.begin() < 1 || *codes.rbegin() > 52)
            QFAIL(qPrintable(
                QStringLiteral("deal %1: the ten codes are not ten distinct cards").arg(n)));
        for (int code = 1; code <= 52; ++code)
            if ((form.DealtCards[code] == -1) != codes.contains(code) ||
                (form.DealtCards[code] != 0 && form.DealtCards[code] != -1))
                QFAIL(qPrintable(QStringLiteral("deal %1: DealtCards(%2) is %3")
                                     .arg(n)
                                     .arg(code)
                                     .arg(form.DealtCards[code])));
        // The stored totals: one card makes 2 to 11, two 4 to 21, five at most 50; a card may
        // take back the ten of a soft ace, but then it adds at least 1 of its own.
        for (const auto *totals : {form.OrdiTotals, form.PlayerTotals}) {
            int last = 0;
            for (std::size_t k = 1; k <= 5; ++k) {
                const int total = totals[k];
                if (total > 50 || (k == 1 && (total < 2 || total > 11)) ||
                    (k == 2 && (total < 4 || total > 21)) || total < last - 9)
                    QFAIL(qPrintable(QStringLiteral("deal %1: a total of %2 on %3 cards after %4")
                                         .arg(n)
                                         .arg(total)
                                         .arg(k)
                                         .arg(last)));
                last = total;
            }
        }
    }

    // Each position must draw the 52 codes uniformly. With 51 degrees of freedom a fair
    // deal's statistic exceeds 97.34 with probability 1e-4; the seeds are fixed, so this
    // passes or fails every time, while a code never drawn, or drawn a quarter too often,
    // fails at once.
    constexpr double Critical = 97.34;
    const double expected = double(Deals) / 52.0;
    for (int position = 0; position < 10; ++position) {
        double chiSquare = 0;
        for (int code = 1; code <= 52; ++code) {
            const double d = seen[position][code] - expected;
            chiSquare += d * d / expected;
        }
        QVERIFY2(chiSquare < Critical,
                 qPrintable(QStringLiteral("position %1: chi-square %2 over 51 degrees")
                                .arg(position + 1)
                                .arg(chiSquare)));
    }
}

// Any warning fails the test that caused it.
void TestSoak::init()
{
    failOnEveryWarning();
}

QTEST_MAIN(TestSoak)
#include "tst_soak.moc"
