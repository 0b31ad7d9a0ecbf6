#pragma once

#include <QHash>
#include <QKeyEvent>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <memory>
#include <utility>

class QAbstractButton;
class QPushButton;
class QWidget;
class QWindow;

// What input the window takes, and when: the filter of the player's input, installed on the
// application so that it sees every key and click before any widget does. The other filters
// take no input: the window's own on its QWindow until it first comes on the screen, to centre
// it with its frame then (form1.cpp); the X destroy watcher, a native filter, to close it when
// another client destroys it (x11watcher.cpp); and on Wayland the title-bar watch on the
// window, to give it back its size under the title bar Qt draws, and, with Qt's Wayland client
// up to 6.4, the frame-end filter on the application, to hold each window's hiding until its
// last frame has ended (platform.cpp).
//
// - A key held down gives one press and one release. Its repeats are known by what the window
//   system delivers, not only by Qt's flag: under load Qt may not pair X's release and press
//   of a repeat, which then come at one time stamp, or come as a second press with no
//   release between.
// - Return and the keypad's Enter press the focused button of the window, as the space bar
//   does: down with the key, clicked when it is let go.
// - A screen reader's key listener has Qt deliver each key event again, as a copy with no time
//   stamp, once the reader has seen it. The menu bar has by then already acted on the Alt key
//   itself, so the copies of Alt go no further.
// - While the computer plays, input is thrown away (Discarding); while a box is up, only the
//   box takes input, and only what the player does after it came up (BoxOnly).
class InputPolicy : public QObject
{
public:
    InputPolicy(QWidget &window, const QList<QPushButton *> &buttons);

    // While one lives, the window's input is thrown away, not queued.
    class Discarding
    {
    public:
        explicit Discarding(InputPolicy &policy);
        ~Discarding();
        Discarding(const Discarding &) = delete;
        Discarding &operator=(const Discarding &) = delete;

    private:
        InputPolicy &m_policy;
    };

    // While one lives, the box alone takes the window's input: clicks and keys given to the
    // rest of the window go nowhere and its access keys are off. The box answers only what is
    // done after it came up: the release of a key or a mouse button pressed before it is
    // thrown away.
    class BoxOnly
    {
    public:
        BoxOnly(InputPolicy &policy, QWidget &box);
        ~BoxOnly();
        BoxOnly(const BoxOnly &) = delete;
        BoxOnly &operator=(const BoxOnly &) = delete;

    private:
        InputPolicy &m_policy;
        QList<std::pair<QPointer<QAbstractButton>, QKeySequence>> m_accessKeys;
    };

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool filterKey(QObject *watched, QKeyEvent &key);
    bool filterForBox(QObject *watched, QEvent *event);
    bool repeated(const QKeyEvent &key) const;
    bool mayBeRepeatRelease(const QObject *watched, const QKeyEvent &key) const;
    void deliverHeldBack();
    bool pressedByEnter(QObject *watched, const QKeyEvent &key);

    QWidget &m_window;
    QList<QPushButton *> m_buttons;
    int m_discarding = 0;
    QWidget *m_box = nullptr;
    // Keys down, as last pressed afresh, with the time of that press; each key's last release,
    // with how long it was held before it.
    struct Release {
        quint64 time = 0;
        quint64 heldFor = 0;
    };
    QHash<int, quint64> m_down;
    QHash<int, Release> m_lastRelease;
    // The last press or release judged, and how.
    struct Judged {
        int key = 0;
        quint64 time = 0;
        bool release = false;
        bool autoRepeat = false;
        bool repeat = false;
        bool stray = false;
    } m_judged;
    // A release held back a moment, in case it is half of an X repeat, and where it goes.
    std::unique_ptr<QKeyEvent> m_heldBack;
    QPointer<QWindow> m_heldBackTo;
    QTimer m_releaseTimer;
    bool m_redelivering = false;
    // What was pressed while the box is up: only those releases answer it.
    QSet<int> m_boxKeys;
    Qt::MouseButtons m_boxButtons;
};
