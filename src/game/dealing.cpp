#include "form1.h"
#include "rules.h"
#include "texts.h"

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
    auto draw = [this] {
        const std::uint8_t x = rules::drawUndealt(DealtCards, [this] { return Rnd(); });
        DealtCards[x] = -1;
        return x;
    };
    for (int i = 1; i <= 5; ++i)
        OrdiCards[i] = draw();
    for (int i = 1; i <= 5; ++i)
        PlayerCards[i] = draw();

    ShowCards(texts::Ordi);
    ShowCards(texts::Player);
    for (std::uint8_t k = 1; k <= 5; ++k)
        OrdiTotals[k] = HandTotal(k, texts::Ordi);
    for (std::uint8_t k = 1; k <= 5; ++k)
        PlayerTotals[k] = HandTotal(k, texts::Player);
    setText(Label1(0), totalCaption(OrdiTotals[1]));
    setText(Label1(23), totalCaption(PlayerTotals[2]));
}
