#pragma once

#include "cardpictures.h"
#include "fixtures.h"
#include "form1.h"

#include <QList>
#include <QMessageBox>
#include <QPushButton>
#include <QString>

#include <functional>

// Each card code's name as a screen reader hears it, written out, by code: 1 to 12 the clubs
// from the ace, 13 the king of diamonds, then the diamonds, the hearts and the spades from the
// ace to the queen, each followed by the next suit's king, 52 the king of clubs.
inline const QStringList cardNames{
    QString(),
    QStringLiteral("As de trèfle"),
    QStringLiteral("2 de trèfle"),
    QStringLiteral("3 de trèfle"),
    QStringLiteral("4 de trèfle"),
    QStringLiteral("5 de trèfle"),
    QStringLiteral("6 de trèfle"),
    QStringLiteral("7 de trèfle"),
    QStringLiteral("8 de trèfle"),
    QStringLiteral("9 de trèfle"),
    QStringLiteral("10 de trèfle"),
    QStringLiteral("Valet de trèfle"),
    QStringLiteral("Dame de trèfle"),
    QStringLiteral("Roi de carreau"),
    QStringLiteral("As de carreau"),
    QStringLiteral("2 de carreau"),
    QStringLiteral("3 de carreau"),
    QStringLiteral("4 de carreau"),
    QStringLiteral("5 de carreau"),
    QStringLiteral("6 de carreau"),
    QStringLiteral("7 de carreau"),
    QStringLiteral("8 de carreau"),
    QStringLiteral("9 de carreau"),
    QStringLiteral("10 de carreau"),
    QStringLiteral("Valet de carreau"),
    QStringLiteral("Dame de carreau"),
    QStringLiteral("Roi de cœur"),
    QStringLiteral("As de cœur"),
    QStringLiteral("2 de cœur"),
    QStringLiteral("3 de cœur"),
    QStringLiteral("4 de cœur"),
    QStringLiteral("5 de cœur"),
    QStringLiteral("6 de cœur"),
    QStringLiteral("7 de cœur"),
    QStringLiteral("8 de cœur"),
    QStringLiteral("9 de cœur"),
    QStringLiteral("10 de cœur"),
    QStringLiteral("Valet de cœur"),
    QStringLiteral("Dame de cœur"),
    QStringLiteral("Roi de pique"),
    QStringLiteral("As de pique"),
    QStringLiteral("2 de pique"),
    QStringLiteral("3 de pique"),
    QStringLiteral("4 de pique"),
    QStringLiteral("5 de pique"),
    QStringLiteral("6 de pique"),
    QStringLiteral("7 de pique"),
    QStringLiteral("8 de pique"),
    QStringLiteral("9 de pique"),
    QStringLiteral("10 de pique"),
    QStringLiteral("Valet de pique"),
    QStringLiteral("Dame de pique"),
    QStringLiteral("Roi de trèfle"),
};

// The window with its boxes answered at once, its pauses skipped, its draws scripted and its
// clock fixed, recording what each box and pause saw and the news told. The boxes and the
// pauses can each be given back to the real thing.
class TestForm : public Form1
{
public:
    struct Box {
        QString prompt;
        int style;
        QString title;
        QString scoreLine; // the score line while the box is up
    };
    struct PauseSeen {
        int ordiShown;
        QString lastOrdiCard; // what the newest computer place shows
        QString ordiTotal;    // the computer's total label
        bool command1Enabled;
    };

    QList<Box> boxes;
    QList<PauseSeen> pauses;
    QList<float> draws; // taken first; the real generator when empty
    QStringList told;   // the news told a screen reader
    int ends = 0;
    bool realBoxes = false;
    bool realPauses = false;
    float clock = 0.0f;
    std::function<void()> duringPause;
    std::function<void()> duringBox;

    int MsgBox(const QString &prompt, int style, const QString &title) override
    {
        boxes.append({prompt, style, title, text(Label2)});
        if (duringBox)
            duringBox();
        if (realBoxes)
            return Form1::MsgBox(prompt, style, title);
        // What the window tells a screen reader as a box comes up, with the real box's
        // buttons, none of it shown: OK to an outcome, No to a question.
        QMessageBox box(this);
        box.setWindowFlags(Qt::Widget);
        const bool question = (style & 0x0F) == 4;
        if (question) {
            box.addButton(QStringLiteral("&Oui"), QMessageBox::YesRole);
            box.addButton(QStringLiteral("&Non"), QMessageBox::NoRole);
        } else {
            box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        }
        followBox(box);
        return question ? 7 : 1;
    }
    void Pause() override
    {
        pauses.append(
            {OrdiShown, shownName(Image1(OrdiShown)), text(Label1(0)), enabled(Command1)});
        // What the window tells a screen reader as a pause begins.
        if (!realPauses)
            followTable();
        if (duringPause)
            duringPause();
        if (realPauses)
            Form1::Pause();
    }
    void tell(const QString &news) override
    {
        told.append(news);
        Form1::tell(news);
    }
    float Rnd() override { return draws.isEmpty() ? Form1::Rnd() : draws.takeFirst(); }
    // The clock each deal is seeded from, as the test sets it: with no draws scripted, the
    // real generator deals from it.
    float Timer() const override { return clock; }
    void End() override { ++ends; }

    // Makes the next draws give these codes, in this order.
    void script(const QList<int> &codes)
    {
        for (int code : codes)
            draws.append((float(code) - 0.5f) / 52.0f);
    }
    // Deals the given codes: the computer's five, then the player's five.
    void deal(const QList<int> &codes)
    {
        script(codes);
        Command2_Click();
    }

    QString shownName(int place) const
    {
        return placePicture(place).text(CardPictures::nameKey);
    }
    QList<bool> buttons() const
    {
        return {enabled(Command1), enabled(Command2), enabled(Command3)};
    }
    // One step of a player, by its letter: d deal, c next card, s stand (clicks); t the focus
    // to "Terminé"; n a new game and q quit (the menu's items).
    void play(QChar step)
    {
        switch (step.toLatin1()) {
        case 'd':
            buttonWidget(Command2)->click();
            break;
        case 'c':
            buttonWidget(Command1)->click();
            break;
        case 's':
            buttonWidget(Command3)->click();
            break;
        case 't':
            buttonWidget(Command3)->setFocus();
            break;
        case 'n':
            newGameAction()->trigger();
            break;
        case 'q':
            quitAction()->trigger();
            break;
        }
    }
};
