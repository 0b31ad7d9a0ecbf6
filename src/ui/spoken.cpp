#include "spoken.h"

namespace Spoken
{

QString playerTurn(const QStringList &player, int playerTotal, const QStringList &ordi)
{
    return QStringLiteral("Tes cartes %1, total %2. L'ordi montre %3.")
        .arg(player.join(QStringLiteral(", ")))
        .arg(playerTotal)
        .arg(ordi.join(QStringLiteral(", ")));
}

QString newCard(const QString &card, int playerTotal)
{
    return QStringLiteral("Nouvelle carte %1, total %2.").arg(card).arg(playerTotal);
}

QString ordiCard(const QString &card, int ordiTotal)
{
    return QStringLiteral("L'ordi retourne %1, total %2.").arg(card).arg(ordiTotal);
}

QString settlement(const QStringList &player, int playerTotal, const QStringList &ordi,
                   int ordiTotal)
{
    QString why;
    if (playerTotal > 21)
        why = QStringLiteral("Tu dépasses 21 avec %1.").arg(playerTotal);
    else if (ordiTotal > 21)
        why = QStringLiteral("L'ordi dépasse 21 avec %1.").arg(ordiTotal);
    else if (playerTotal == ordiTotal)
        // The tie in numbers, as the other outcomes are.
        why = QStringLiteral("Egalité à %1.").arg(playerTotal);
    else
        why = QStringLiteral("Tu as %1, l'ordi %2.").arg(playerTotal).arg(ordiTotal);
    return why + QStringLiteral(" Tes cartes %1, total %2. Cartes de l'ordi %3, total %4.")
                     .arg(player.join(QStringLiteral(", ")))
                     .arg(playerTotal)
                     .arg(ordi.join(QStringLiteral(", ")))
                     .arg(ordiTotal);
}

QString total(bool ordi, int total)
{
    return (ordi ? QStringLiteral("Total de l'ordi %1.") : QStringLiteral("Ton total %1."))
        .arg(total);
}

QString placeOwner(int place)
{
    return place <= 5 ? QStringLiteral("Carte %1 de l'ordi").arg(place)
                      : QStringLiteral("Ta carte %1").arg(place - 5);
}

} // namespace Spoken
