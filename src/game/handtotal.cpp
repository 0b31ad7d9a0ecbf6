#include "form1.h"
#include "rules.h"
#include "texts.h"

// The total of a side's first count cards; a name that is neither side counts none.
std::uint8_t Form1::HandTotal(std::uint8_t count, const QString &side) const
{
    std::uint8_t total = 0;
    if (side == texts::Ordi)
        total = rules::handTotal({OrdiCards + 1, count});
    if (side == texts::Player)
        total = rules::handTotal({PlayerCards + 1, count});
    return total;
}
