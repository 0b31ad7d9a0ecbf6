#include "form1.h"
#include "texts.h"

#include <limits>

void Form1::AddPoint(const QString &side)
{
    // A score stops at its counter's limit rather than wrapping below zero.
    constexpr std::int16_t most = std::numeric_limits<std::int16_t>::max();
    if (side == texts::Ordi && OrdiScore < most)
        OrdiScore += 1;
    if (side == texts::Player && PlayerScore < most)
        PlayerScore += 1;
    setText(Label2, scoreLine(PlayerScore, OrdiScore));
}

void Form1::mnunew_Click()
{
    ClearTable();
    OrdiScore = 0;
    PlayerScore = 0;
    setText(Label2, scoreLine(0, 0));
    enable(Command1, false);
    enable(Command2, true);
    enable(Command3, false);
}
