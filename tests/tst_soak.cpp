#include "form1.h"

#include <QTest>

#include <array>
#include <set>

namespace
{

constexpr int Deals = 100000;

// Answers every box with OK, skips the pauses, and gives every deal a clock reading of its
// own: the real clock moves in milliseconds, so a tight loop would reseed identically.
class SoakForm : public Form1
{
public:
    int MsgBox(const QString &, int, const QString &) override { return 1; }
    void Pause() override {}
    float Timer() const override { return 1.0f + float(++m_deal) / 64.0f; }

private:
    mutable int m_deal = 0;
};

} // namespace

class TestSoak : public QObject
{
    Q_OBJECT

private slots:
    void deals();
};

void TestSoak::deals()
{
    SoakForm form;
    // seen[position][code]: positions 0-4 the computer's cards, 5-9 the player's.
    std::array<std::array<int, 53>, 10> seen = {};

    for (int deal = 1; deal <= Deals; ++deal) {
        form.Command2_Click();

        std::set<int> codes;
        for (int i = 1; i <= 5; ++i) {
            codes.insert(form.OrdiCards[i]);
            codes.insert(form.PlayerCards[i]);
            ++seen[i - 1][form.OrdiCards[i]];
            ++seen[i + 4][form.PlayerCards[i]];
        }
        if (codes.size() != 10 || *codes.begin() < 1 || *codes.rbegin() > 52)
            QFAIL(qPrintable(
                QStringLiteral("deal %1: the ten codes are not ten distinct cards").arg(deal)));
        for (int code = 1; code <= 52; ++code)
            if ((form.DealtCards[code] == -1) != codes.contains(code) ||
                (form.DealtCards[code] != 0 && form.DealtCards[code] != -1))
                QFAIL(qPrintable(QStringLiteral("deal %1: DealtCards(%2) is %3")
                                     .arg(deal)
                                     .arg(code)
                                     .arg(form.DealtCards[code])));
        for (std::uint8_t k = 1; k <= 5; ++k)
            if (form.OrdiTotals[k] != form.HandTotal(k, QStringLiteral("ordi")) ||
                form.PlayerTotals[k] != form.HandTotal(k, QStringLiteral("player")))
                QFAIL(qPrintable(
                    QStringLiteral("deal %1: a stored total differs at %2").arg(deal).arg(k)));
    }

    // Each position must draw the 52 codes uniformly. With 51 degrees of freedom the
    // statistic exceeds 97.34 with probability 1e-4; over ten positions a fair deal thus
    // fails about once in a thousand runs, while a code never drawn, or drawn a quarter too
    // often, fails at once.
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

QTEST_MAIN(TestSoak)
#include "tst_soak.moc"
