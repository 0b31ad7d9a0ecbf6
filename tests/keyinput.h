#pragma once

#include "fixtures.h"

#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QList>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>

#include <utility>

// Keys as the game's window gets them, from the window system or from a screen reader.

// One key event from the window system, at its time stamp, or the left mouse button let go.
// The key carries its modifiers, as QKeyCombination::toCombined gives them. One given late reaches
// the window through the event loop, that many milliseconds after the input before it.
struct Input {
    QEvent::Type type;
    int key;
    quint64 time;
    bool autoRepeat = false;
    int lateBy = 0;
};
Q_DECLARE_METATYPE(Input)

inline int keyOf(const Input &input)
{
    return int(QKeyCombination::fromCombined(input.key).key());
}

// Far from the times Qt Test gives its own events, counted from the start of the program.
constexpr quint64 farTime = 1'000'000'000;

inline QString textOf(int key)
{
    switch (key) {
    case Qt::Key_Space:
        return QStringLiteral(" ");
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QStringLiteral("\r");
    default:
        return key >= Qt::Key_A && key <= Qt::Key_Z ? QString(QChar(key)).toLower() : QString();
    }
}

// A screen reader's key listener, as Qt serves it: each key event from the window system is
// held back and delivered again once the reader has seen it, as a copy with no time stamp.
// The filter installed last runs first: made after the window, it sees each event before the
// window's own filter does, which then gets the copies alone; made before it, after. A reader
// that answers at once has its copy delivered right after the event; a slow one, when told.
class ReaderKeyListener : public QObject
{
public:
    explicit ReaderKeyListener(bool answersAtOnce = true) : m_answersAtOnce(answersAtOnce)
    {
        qApp->installEventFilter(this);
    }

    // The slow reader's answers: its copies, delivered in order.
    void answer()
    {
        for (const auto &[watched, copy] : std::as_const(m_copies))
            if (watched)
                QCoreApplication::postEvent(watched, copy);
        m_copies.clear();
        QCoreApplication::sendPostedEvents();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if ((event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) ||
            !event->spontaneous())
            return false;
        const auto *key = static_cast<const QKeyEvent *>(event);
        auto *copy = new QKeyEvent(key->type(), key->key(), key->modifiers(), key->text(),
                                   key->isAutoRepeat());
        if (m_answersAtOnce)
            QCoreApplication::postEvent(watched, copy);
        else
            m_copies.append({watched, copy});
        return true;
    }

private:
    bool m_answersAtOnce;
    QList<std::pair<QPointer<QObject>, QKeyEvent *>> m_copies;
};

// Where a screen reader's key listener sees the keys, if one is there. Made before the window
// (a reader running as the game starts), it sees them after the window's own filter, as the
// filter installed last runs first: it answers each at once, or all once the keys are given
// (Slow). Made after the window (a reader that connected once the game was running), it sees
// them first, and the window's filter gets its copies alone.
enum class ReaderCopies { None, AfterTheWindow, AfterTheWindowSlow, First };
Q_DECLARE_METATYPE(ReaderCopies)

// As the window system delivers it: a press tried first as a shortcut, then given to the
// window spontaneously; the copy a reader's listener posts is delivered at once.
inline void give(QWindow *window, const Input &input)
{
    const int key = keyOf(input);
    const Qt::KeyboardModifiers modifiers =
        QKeyCombination::fromCombined(input.key).keyboardModifiers();
    const QString text = textOf(key);
    if (input.type == QEvent::KeyPress &&
        qt_sendShortcutOverrideEvent(window, ulong(input.time), key, modifiers, text,
                                     input.autoRepeat))
        return;
    QKeyEvent event(input.type, key, modifiers, text, input.autoRepeat);
    event.setTimestamp(input.time);
    QSpontaneKeyEvent::setSpontaneous(&event);
    qApp->notify(window, &event);
    QCoreApplication::sendPostedEvents();
}

// Gives inputs in order. One given late is sent by a timer started before the input ahead of
// it, so that however late the event loop runs, it comes that long after its forerunner and
// no later than anything that forerunner set off for later.
class InputSequence
{
public:
    InputSequence(QWindow *window, const QList<Input> &inputs) : m_window(window), m_inputs(inputs)
    {
        m_late.setSingleShot(true);
        m_late.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_late, &QTimer::timeout, [this] {
            give(m_window, m_inputs[m_lateOne]);
            m_lateGiven = true;
        });
    }

    qsizetype given() const { return m_next; }
    bool done() const { return m_next >= m_inputs.size(); }

    // Gives the next input; false if one due late did not come within seconds.
    bool giveNext()
    {
        const qsizetype i = m_next++;
        if (i + 1 < m_inputs.size() && m_inputs[i + 1].lateBy > 0) {
            m_lateOne = i + 1;
            m_lateGiven = false;
            m_late.start(m_inputs[i + 1].lateBy);
        }
        if (m_inputs[i].lateBy == 0) {
            give(m_window, m_inputs[i]);
            return true;
        }
        return waitFor([this] { return m_lateGiven; });
    }

private:
    QWindow *m_window;
    QList<Input> m_inputs;
    QTimer m_late;
    qsizetype m_next = 0;
    qsizetype m_lateOne = 0;
    bool m_lateGiven = false;
};

// The releases of each key that got past every application filter to a window: the window's
// own filter, which may hold a release back a moment, and a reader's listener.
class ReleasesLetThrough : public QObject
{
public:
    ReleasesLetThrough() { qApp->installEventFilter(this); }
    int count(int key) const { return m_count.value(key); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyRelease && watched->isWindowType())
            ++m_count[static_cast<const QKeyEvent *>(event)->key()];
        return false;
    }

private:
    QHash<int, int> m_count;
};
