#include "form1.h"

// The total of a side's first count cards: court cards count 10, and one ace counts 11
// when that still leaves the hand at 21 or less.
std::uint8_t Form1::HandTotal(std::uint8_t count, const QString &side) const
{
    std::uint8_t total = 0;
    bool ace = false;
    auto value = [&](const std::uint8_t *cards) {
        for (int i = 1; i <= count; ++i) {
            int r = cards[i] % 13;
            if (r == 0)
                r = 13;
            if (r > 10)
                r = 10;
            if (r == 1)
                ace = true;
            total += r;
        }
    };
    if (side == u"ordi")
        value(OrdiCards);
    if (side == u"player")
        value(PlayerCards);
    if (total <= 11 && ace)
        total += 10;
    return total;
}
