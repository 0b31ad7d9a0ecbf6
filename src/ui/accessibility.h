#pragma once

#include <QString>
#include <QStringList>

// What a screen reader says of the table, in French. A reader speaks a change only on the
// focused widget, so the news of a deal goes there, as the description of a button.
namespace Spoken
{

// The player's turn: "Tes cartes : 3 de trèfle, 5 de pique. Total : 8. L'ordi montre : ..."
QString playerTurn(const QStringList &player, int playerTotal, const QStringList &ordi);

// Both hands as a deal is settled: "L'ordi : 10 de cœur, 7 de pique, total 17. Toi : ..."
QString hands(const QStringList &ordi, int ordiTotal, const QStringList &player, int playerTotal);

// A card just turned up: "Nouvelle carte : 5 de pique. Total : 18."
QString newCard(const QString &card, int playerTotal);

// Whose card place 1..10 is: "Carte 2 de l'ordi", "Ta carte 2".
QString placeOwner(int place);

} // namespace Spoken
