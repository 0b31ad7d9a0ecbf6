#include "form1.h"

// A total label reads "Total : " and the total in plain digits.
QString Form1::totalCaption(int total)
{
    return QStringLiteral("Total : ") + QString::number(total);
}

// The turns compare the totals as the player sees them: read back from the label, from the
// ninth character on, past the eight-character prefix.
int Form1::totalShown(Label label) const
{
    return text(label).mid(8).toInt();
}

// The score line: the player's deals won on the left, the computer's on the right.
QString Form1::scoreLine(int playerScore, int ordiScore)
{
    return QStringLiteral("Joueur   ") + QString::number(playerScore) + QStringLiteral(" - ") +
           QString::number(ordiScore) + QStringLiteral("   Ordinateur");
}
