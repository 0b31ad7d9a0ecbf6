#include "rules.h"

#include <QTest>

#include <array>
#include <bit>
#include <random>
#include <set>

namespace
{

constexpr int Deals = 100000;

// One deal as the window makes it: a generator seeded from a clock reading, five draws for
// the computer and five for the player, each of a card not yet dealt.
struct Deal {
    std::int16_t dealt[53] = {};
    std::uint8_t ordi[5] = {};
    std::uint8_t player[5] = {};
};

Deal deal(float clock)
{
    std::mt19937 generator(std::bit_cast<std::uint32_t>(clock));
    Deal d;
    auto draw = [&] {
        const std::uint8_t x =
            rules::drawUndealt(d.dealt, [&] { return rules::unitFloat(generator()); });
        d.dealt[x] = -1;
        return x;
    };
    for (auto &code : d.ordi)
        code = draw();
    for (auto &code : d.player)
        code = draw();
    return d;
}

} // namespace

class TestSoak : public QObject
{
    Q_OBJECT

private slots:
    void deals();
};

void TestSoak::deals()
{
    // seen[position][code]: positions 0-4 the computer's cards, 5-9 the player's.
    std::array<std::array<int, 53>, 10> seen = {};

    for (int n = 1; n <= Deals; ++n) {
        // A clock reading of its own for every deal, as the player's clicks give.
        const Deal d = deal(1.0f + float(n) / 64.0f);

        std::set<int> codes;
        for (int i = 0; i < 5; ++i) {
            codes.insert(d.ordi[i]);
            codes.insert(d.player[i]);
            ++seen[i][d.ordi[i]];
            ++seen[i + 5][d.player[i]];
        }
        if (codes.size() != 10 || *codes.begin() < 1 || *codes.rbegin() > 52)
            QFAIL(qPrintable(
                QStringLiteral("deal %1: the ten codes are not ten distinct cards").arg(n)));
        for (int code = 1; code <= 52; ++code)
            if ((d.dealt[code] == -1) != codes.contains(code) ||
                (d.dealt[code] != 0 && d.dealt[code] != -1))
                QFAIL(qPrintable(QStringLiteral("deal %1: DealtCards(%2) is %3")
                                     .arg(n)
                                     .arg(code)
                                     .arg(d.dealt[code])));
        // One card makes 2 to 11, two 4 to 21, five at most 50; a card may take back the ten
        // of a soft ace, but then it adds at least 1 of its own.
        for (const auto *hand : {d.ordi, d.player}) {
            int last = 0;
            for (std::size_t k = 1; k <= 5; ++k) {
                const int total = rules::handTotal({hand, k});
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

QTEST_APPLESS_MAIN(TestSoak)
#include "tst_soak.moc"
