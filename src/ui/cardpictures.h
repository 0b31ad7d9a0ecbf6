#pragma once

#include <QString>

// The set of 58 card pictures carried in the executable, each under its numeric id:
// 101-113 diamonds, 201-213 hearts, 301-313 spades, 401-413 clubs (ace to king),
// 501-505 backs, 600 the joker.
namespace CardPictures
{

constexpr int Back = 505;

// True for the 58 ids of the set.
bool exists(int id);

// What a screen reader says for the picture: "Dame de cœur", "10 de pique", "Dos de carte".
QString accessibleName(int id);

// The text key under which a loaded picture carries that name, for whoever shows it.
inline const QString nameKey = QStringLiteral("Description");

} // namespace CardPictures
