#include "cardpictures.h"
#include "form1.h"

void Form1::Form_Load()
{
    OrdiScore = 0;
    PlayerScore = 0;
    for (int i = 1; i <= 10; ++i)
        setPicture(Image1(i), LoadPicture(CardPictures::Back));
}
