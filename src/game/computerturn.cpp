#include "form1.h"
#include "rules.h"
#include "texts.h"

void Form1::Command3_Click()
{
    ComputerTurn();
}

// The computer turns its cards up one at a time. With two cards it stops when it is ahead,
// even below 17; from then on it stops only at 17 or more, or when it goes over 21.
void Form1::ComputerTurn()
{
    using rules::Outcome;
    const int P = totalShown(Label1(23));

    setText(Label1(0), totalCaption(OrdiTotals[2]));
    OrdiShown = 2;
    ShowCards(texts::Ordi);
    Pause();

    // Deliberately, only this first comparison reads the computer's total back from its
    // label, as the player sees it; every later one, and every threshold, uses the stored total.
    Outcome outcome = rules::afterTwoCards(totalShown(Label1(0)), P, OrdiTotals[2]);

    for (std::uint8_t k = 3; k <= 5 && outcome == Outcome::None; ++k) {
        OrdiShown += 1;
        ShowCards(texts::Ordi);
        setText(Label1(0), totalCaption(OrdiTotals[k]));
        outcome = rules::afterCard(P, OrdiTotals[k]);
        if (outcome == Outcome::None)
            Pause();
    }

    if (outcome == Outcome::None)
        outcome = rules::afterFifthCard(P, OrdiTotals[5]);

    switch (outcome) {
    case Outcome::OrdiWins:
        MsgBox(texts::OrdiWins.prompt, 48, texts::OrdiWins.title);
        AddPoint(texts::Ordi);
        break;
    case Outcome::OrdiLoses:
        MsgBox(texts::OrdiLoses.prompt, 48, texts::OrdiLoses.title);
        AddPoint(texts::Player);
        break;
    case Outcome::Tie:
        MsgBox(texts::Tie.prompt, 48, texts::Tie.title);
        break;
    case Outcome::None:
        break;
    }

    enable(Command2, true);
    enable(Command1, false);
    enable(Command3, false);
}
