#include "form1.h"

#include <cmath>

void Form1::Command2_Click()
{
    enable(Command2, false);
    enable(Command1, true);
    enable(Command3, true);
    ClearTable();
    PlayerShown = 2;
    OrdiShown = 1;
    for (int i = 1; i <= 52; ++i)
        DealtCards[i] = 0;

    Randomize(Timer());
    // Each card is drawn from a full deck, again and again until it is one not yet dealt.
    auto draw = [this] {
        int x;
        do
            x = int(std::floor(double(Rnd()) * 52.0)) + 1;
        while (DealtCards[x]);
        DealtCards[x] = -1;
        return std::uint8_t(x);
    };
    for (int i = 1; i <= 5; ++i)
        OrdiCards[i] = draw();
    for (int i = 1; i <= 5; ++i)
        PlayerCards[i] = draw();

    ShowCards(QStringLiteral("ordi"));
    ShowCards(QStringLiteral("player"));
    for (std::uint8_t k = 1; k <= 5; ++k)
        OrdiTotals[k] = HandTotal(k, QStringLiteral("ordi"));
    for (std::uint8_t k = 1; k <= 5; ++k)
        PlayerTotals[k] = HandTotal(k, QStringLiteral("player"));
    setText(Label1(0), totalCaption(OrdiTotals[1]));
    setText(Label1(23), totalCaption(PlayerTotals[2]));
}
