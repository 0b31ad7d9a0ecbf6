#include "form1.h"
#include "texts.h"

void Form1::Command1_Click()
{
    PlayerShown += 1;
    ShowCards(texts::Player);
    setText(Label1(23), totalCaption(PlayerTotals[PlayerShown]));
    if (totalShown(Label1(23)) > 21) {
        PlayerBusts();
        return;
    }
    if (PlayerShown == 5) {
        enable(Command1, false);
        ComputerTurn();
    }
}

// Over 21 the player loses at once, whatever the computer's two cards make.
void Form1::PlayerBusts()
{
    OrdiShown = 2;
    ShowCards(texts::Ordi);
    setText(Label1(0), totalCaption(OrdiTotals[2]));
    MsgBox(texts::OrdiWins.prompt, 48, texts::OrdiWins.title);
    AddPoint(texts::Ordi);
    enable(Command2, true);
    enable(Command1, false);
    enable(Command3, false);
}
