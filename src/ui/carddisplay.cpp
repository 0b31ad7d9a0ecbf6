#include "cardpictures.h"
#include "form1.h"
#include "rules.h"
#include "texts.h"

// Card code 1..52 to its face picture: suit blocks 1 diamonds, 2 hearts, 3 spades, 4 clubs;
// the codes' suit index 0 (clubs) is block 4.
QString Form1::CardPictureId(std::int16_t card)
{
    constexpr int suitBase[4] = {400, 100, 200, 300};
    const int suit = (card % 52) / 13;
    return QString::number(suitBase[suit] + rules::rank(card));
}

void Form1::ShowCards(const QString &side)
{
    if (side == texts::Ordi) {
        const int n = OrdiShown;
        for (int i = 1; i <= n; ++i) {
            const int id = CardPictureId(OrdiCards[i]).toShort();
            // The place takes the picture's own size, keeps it, and is on screen before the
            // computer's pause that follows.
            setStretch(Image1(i), false);
            setPicture(Image1(i), LoadPicture(id));
            setStretch(Image1(i), true);
            repaintNow(Image1(i));
        }
    }
    if (side == texts::Player) {
        const int n = PlayerShown;
        for (int i = 1; i <= n; ++i)
            setPicture(Image1(i + 5), LoadPicture(CardPictureId(PlayerCards[i]).toShort()));
    }
}

void Form1::ClearTable()
{
    for (int i = 1; i <= 10; ++i)
        setPicture(Image1(i), LoadPicture(CardPictures::Back));
    setText(Label1(0), QString());
    setText(Label1(23), QString());
}
