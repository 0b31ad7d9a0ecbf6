#include "form1.h"

#include <limits>

void Form1::AddPoint(const QString &side)
{
    // A score stops at its counter's limit rather than wrapping below zero.
    constexpr std::int16_t most = std::numeric_limits<std::int16_t>::max();
    if (side == u"ordi" && OrdiScore < most)
        OrdiScore += 1;
    if (side == u"player" && PlayerScore < most)
        PlayerScore += 1;
    setText(Label2, QStringLiteral("Joueur   ") + QString::number(PlayerScore) +
                        QStringLiteral(" - ") + QString::number(OrdiScore) +
                        QStringLiteral("   Ordinateur"));
}

void Form1::mnunew_Click()
{
    ClearTable();
    OrdiScore = 0;
    PlayerScore = 0;
    setText(Label2, QStringLiteral("Joueur   0 - 0   Ordinateur"));
    enable(Command1, false);
    enable(Command2, true);
    enable(Command3, false);
}
