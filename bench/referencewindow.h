#pragma once

#include <QMainWindow>

class QLabel;
class QPushButton;

// What any Qt program of the game's shape costs: the same window, menu, buttons, labels and
// ten 71x96 pictures, with none of the game behind them.
class ReferenceWindow : public QMainWindow
{
public:
    ReferenceWindow();

    // A deal puts ten fresh pictures and two texts up; standing turns one place up, paints it
    // at once, pauses and announces the end: the game's commonest turn.
    void deal();
    void stand();

    virtual void pause();
    virtual void announce();

private:
    void showPicture(int place, Qt::GlobalColor colour);

    QLabel *m_labels[3] = {};
    QLabel *m_places[10] = {};
    QPushButton *m_buttons[3] = {};
    int m_deals = 0;
};
