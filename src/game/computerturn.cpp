#include "form1.h"

namespace
{

enum class Outcome { None, OrdiWins, OrdiLoses, Tie };

} // namespace

void Form1::Command3_Click()
{
    ComputerTurn();
}

// The computer turns its cards up one at a time. With two cards it stops when it is ahead,
// even below 17; from then on it stops only at 17 or more, or when it goes over 21.
void Form1::ComputerTurn()
{
    const int P = totalShown(Label1(23));
    Outcome outcome = Outcome::None;

    setText(Label1(0), totalCaption(OrdiTotals[2]));
    OrdiShown = 2;
    ShowCards(QStringLiteral("ordi"));
    Pause();

    const int two = OrdiTotals[2];
    if (totalShown(Label1(0)) > P)
        outcome = Outcome::OrdiWins;
    else if (P > two && two > 16)
        outcome = Outcome::OrdiLoses;
    else if (P == two && two > 16)
        outcome = Outcome::Tie;

    for (std::uint8_t k = 3; k <= 5 && outcome == Outcome::None; ++k) {
        OrdiShown += 1;
        ShowCards(QStringLiteral("ordi"));
        setText(Label1(0), totalCaption(OrdiTotals[k]));
        const int total = OrdiTotals[k];
        if (P > total && total > 16)
            outcome = Outcome::OrdiLoses;
        else if (total > 21)
            outcome = Outcome::OrdiLoses;
        else if (P < total && total > 16)
            outcome = Outcome::OrdiWins;
        else if (P == total && total > 16 && total <= 21)
            outcome = Outcome::Tie;
        else
            Pause();
    }

    // Five cards that still total 16 or less: the deal is settled on the totals, as any other.
    if (outcome == Outcome::None) {
        const int five = OrdiTotals[5];
        outcome = P > five ? Outcome::OrdiLoses : P < five ? Outcome::OrdiWins : Outcome::Tie;
    }

    switch (outcome) {
    case Outcome::OrdiWins:
        MsgBox(QStringLiteral("l'ordi gagne !"), 48, QStringLiteral("Dommage !"));
        AddPoint(QStringLiteral("ordi"));
        break;
    case Outcome::OrdiLoses:
        MsgBox(QStringLiteral("l'ordi perd !"), 48, QStringLiteral("Hourra !"));
        AddPoint(QStringLiteral("player"));
        break;
    case Outcome::Tie:
        MsgBox(QStringLiteral("Egalité !"), 48, QStringLiteral("Ouf !"));
        break;
    case Outcome::None:
        break;
    }

    enable(Command2, true);
    enable(Command1, false);
    enable(Command3, false);
}
