#pragma once

#include <QString>
#include <QStringList>

// What a screen reader says of the table, in French. A reader speaks a change only on the
// focused widget, so the state of a deal goes there, as the description of a button, and each
// card turned up is told as news when it appears. The texts carry no punctuation that a voice
// reads out at a reader's usual level (no colon): only commas, apostrophes and full stops.
namespace Spoken
{

// The player's turn: "Tes cartes 3 de trèfle, 5 de pique, total 8. L'ordi montre 10 de cœur."
QString playerTurn(const QStringList &player, int playerTotal, const QStringList &ordi);

// A card the player turns up: "Nouvelle carte 5 de pique, total 18."
QString newCard(const QString &card, int playerTotal);

// A card the computer turns up: "L'ordi retourne 9 de carreau, total 12."
QString ordiCard(const QString &card, int ordiTotal);

// A settled deal, why it ended first, then both hands, the player's first: "Tu dépasses 21
// avec 26. Tes cartes ..., total 26. Cartes de l'ordi 10 de cœur, 6 de pique, total 16."
QString settlement(const QStringList &player, int playerTotal, const QStringList &ordi,
                   int ordiTotal);

// A total label, which names its side: "Total de l'ordi 12.", "Ton total 11.". The full stop
// ends it where a reader reviewing the row reads the first card next: "Ton total 11. 7 de
// carreau".
QString total(bool ordi, int total);

// Whose card place 1..10 is: "Carte 2 de l'ordi", "Ta carte 2".
QString placeOwner(int place);

} // namespace Spoken
