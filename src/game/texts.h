#pragma once

#include <QString>

// Texts the game writes or compares, each spelt once.
namespace texts
{

// The two side names that HandTotal, ShowCards and AddPoint take and compare, exactly and
// case-sensitively; a text equal to neither does nothing.
inline const QString Ordi = QStringLiteral("ordi");
inline const QString Player = QStringLiteral("player");

// Each outcome's box: its prompt and its title.
struct Box {
    QString prompt;
    QString title;
};
inline const Box OrdiWins{QStringLiteral("l'ordi gagne !"), QStringLiteral("Dommage !")};
inline const Box OrdiLoses{QStringLiteral("l'ordi perd !"), QStringLiteral("Hourra !")};
inline const Box Tie{QStringLiteral("Egalité !"), QStringLiteral("Ouf !")};

} // namespace texts
