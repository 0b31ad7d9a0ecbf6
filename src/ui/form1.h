#pragma once

#include "reader.h"

#include <QImage>
#include <QMainWindow>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>

class InputPolicy;
class QAbstractNativeEventFilter;
class QAction;
class QEventLoop;
class QLabel;
class QMenu;
class QMessageBox;
class QPushButton;

// The one window of the game. It owns the table state and every procedure: the rules are
// defined in src/game/, the window, its controls and the platform adapters in src/ui/.
class Form1 : public QMainWindow
{
    Q_OBJECT

public:
    Form1();
    ~Form1() override;

    // The controls, as the game names them. Label1 has the members 0 and 23 only.
    enum Button { Command1, Command2, Command3 };
    enum Label { Label1_0, Label1_23, Label2 };
    static constexpr Label Label1(int index) { return index == 0 ? Label1_0 : Label1_23; }
    static constexpr int Image1(int index) { return index; }

    // Table state. Arrays are indexed from 1, as the game counts: position 1 is a side's first
    // card and DealtCards is indexed by the card code itself; element 0 is never used.
    std::int16_t DealtCards[53] = {}; // 0 false, -1 true
    std::uint8_t OrdiCards[6] = {};
    std::uint8_t PlayerCards[6] = {};
    std::uint8_t OrdiTotals[6] = {};
    std::uint8_t PlayerTotals[6] = {};
    std::uint8_t PlayerShown = 0;
    std::uint8_t OrdiShown = 0;
    std::int16_t PlayerScore = 0;
    std::int16_t OrdiScore = 0;

    // Event handlers.
    void Form_Load();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void mnunew_Click();
    void mnuquit_Click();

    // Game procedures.
    std::uint8_t HandTotal(std::uint8_t count, const QString &side) const;
    void PlayerBusts();
    void ComputerTurn();
    void AddPoint(const QString &side);
    static QString totalCaption(int total);
    static QString scoreLine(int playerScore, int ordiScore);
    int totalShown(Label label) const;

    // Card display.
    static QString CardPictureId(std::int16_t card);
    void ShowCards(const QString &side);
    void ClearTable();

    // Operations on the controls, the only way the rules touch the window.
    void setText(Label label, const QString &text);
    QString text(Label label) const;
    void enable(Button button, bool on);
    bool enabled(Button button) const;
    void setPicture(int place, const QImage &picture);
    void setStretch(int place, bool on);
    void repaintNow(int place);

    // Platform adapters; the virtual ones are the seams the tests replace.
    static QImage LoadPicture(int id);
    virtual int MsgBox(const QString &prompt, int style, const QString &title);
    virtual void Pause();
    virtual float Rnd();
    // Told a screen reader at once, as one utterance, without moving the focus.
    virtual void tell(const QString &news);
    void Randomize(float seed);
    virtual float Timer() const;
    virtual void End();

    // The widgets, for the window's own code and for tests that look at what is shown.
    QLabel *labelWidget(Label label) const;
    QPushButton *buttonWidget(Button button) const;
    QLabel *placeWidget(int place) const { return m_image1[place]; }
    const QImage &placePicture(int place) const { return m_picture[place]; }
    bool placeStretch(int place) const { return m_stretch[place]; }
    QAction *newGameAction() const { return m_mnunew; }
    QAction *quitAction() const { return m_mnuquit; }

protected:
    // Tells a screen reader what changed on the table (reader.cpp): wherever the game lets the
    // player see it, before a pause or a box and once a handler is done.
    void followTable();
    // What a screen reader is told as a box comes up, before the box takes the focus
    // (reader.cpp).
    void followBox(QMessageBox &box);

    // Watches the window's own QWindow until it first comes on the screen (form1.cpp).
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    std::function<void()> handler(void (Form1::*procedure)());
    // What a screen reader is told, and where the keyboard focus goes (reader.cpp).
    void setUpReader();
    void nameTotalsAndPlaces();
    bool tellCardsTurnedUp(const QStringList &player, const QStringList &ordi);
    void describeButtons(const QStringList &player, const QStringList &ordi, bool muted);
    void waitForTheKeyboard();
    void followDeal();
    void clearNewsTold();
    void showFocus();
    bool dealInProgress() const;
    QStringList faceUpNames(const QString &side) const;
    // The channel for news as the Qt built with has it (newsannounced.cpp or newsnotified.cpp),
    // and whether its accessibility bridge sends a changed name or description with the text.
    void setUpNews();
    void putNewsAway();
    static const bool changesCarryTheirText;
    void drawPlace(int place);
    void keepUntilTheNextBox(QWidget &frame);
    void waitTakingNoInput(std::chrono::steady_clock::duration time);
    void firstExposed();
    void buildBoxIcon();

    QPushButton *m_command[3] = {};
    QLabel *m_label1_0 = nullptr;
    QLabel *m_label1_23 = nullptr;
    QLabel *m_label2 = nullptr;
    // Card places 1..10, each with the picture it holds and its stretch setting.
    QLabel *m_image1[11] = {};
    QImage m_picture[11];
    bool m_stretch[11] = {};
    // The last picture drawn on a place and the pixmap it was scaled to, for the next place.
    QImage m_scaledFrom;
    QPixmap m_scaled;
    QMenu *m_mnufile = nullptr;
    QAction *m_mnunew = nullptr;
    QAction *m_mnusep1 = nullptr;
    QAction *m_mnuquit = nullptr;

    // Drawn from at every deal; re-seeded from the clock each time.
    std::mt19937 m_generator;
    // What input the window takes, and when.
    InputPolicy *m_input = nullptr;
    // Watches for another client destroying the window, where the window system allows it.
    std::unique_ptr<QAbstractNativeEventFilter> m_destroyWatcher;
    // The box waiting for its answer, if any.
    QPointer<QMessageBox> m_openBox;
    // The frame of the last box made, a child of the client area (msgbox.cpp).
    QPointer<QWidget> m_lastBox;
    // What a screen reader has been told (reader.cpp).
    Reader m_reader;
    // Set while an event handler runs.
    bool m_handling = false;
    // Set when the window is closed while a handler runs: the rest of that handler shows
    // nothing and waits for nothing, and the program ends once it returns.
    bool m_closeRequested = false;
    // The loop of the wait in progress, if any: the close ends it.
    QEventLoop *m_wait = nullptr;
    // Set once the window has first come on the screen.
    bool m_exposed = false;
};
