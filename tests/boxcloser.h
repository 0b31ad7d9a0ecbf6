#pragma once

#include "fixtures.h"

#include <QAbstractButton>
#include <QApplication>
#include <QByteArray>
#include <QElapsedTimer>
#include <QKeySequence>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <utility>

// The box up now, drawn inside one of the program's windows, or null.
inline QMessageBox *openBox()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows)
        for (QMessageBox *box : window->findChildren<QMessageBox *>())
            if (box->isVisible())
                return box;
    return nullptr;
}

// Answers the box as a person would, through its window: "click " and a button's text clicks
// that button with the mouse; anything else names keys as QKeySequence spells them ("Return",
// "Escape", "Space", "Tab", "Alt+N"), pressed and let go.
inline void answerBox(QMessageBox *box, const QString &answer)
{
    QWidget *window = box->window();
    const QString click = QStringLiteral("click ");
    if (answer.startsWith(click)) {
        const QString text = answer.mid(click.size());
        for (const QAbstractButton *button : box->buttons())
            if (button->text() == text) {
                QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                                  button->mapTo(window, button->rect().center()));
                return;
            }
        QTest::qFail(qPrintable(QStringLiteral("the box has no button \"%1\"").arg(text)), __FILE__,
                     __LINE__);
        return;
    }
    const QKeyCombination key = QKeySequence(answer)[0];
    QTest::keyClick(window->windowHandle(), key.key(), key.keyboardModifiers());
}

// When a box is up for its answer: once its window is active, as a person's keys reach only
// the active window and Qt matches access keys (Alt+O) against it; given sooner, before the
// platform's activation of a window just shown has been handled, they would go nowhere. Or
// once shown, where no window is given the keyboard (a headless compositor with no keyboard)
// and the answer goes straight to the window.
enum class WhenUp { InTheActiveWindow, Shown };

// The one bound on a box. A box runs its own loop, so a test arms its closer before whatever
// opens the box, and asks done() once that has returned, as Qt's own box tests do with their
// ExecCloseHelper. The closer polls for the box and hands it to `answer` once it is up. Each
// step is bounded by waitBound: a box that does not come up, that comes up in a window that
// does not become active, or that is still up after its answer, is a failure, named by
// failure(); the box is put away, so that its loop ends and the test goes on to fail.
class BoxCloser
{
public:
    using Answer = std::function<void(QMessageBox *)>;

    BoxCloser(WhenUp when, Answer answer) : m_when(when), m_answer(std::move(answer))
    {
        QObject::connect(&m_poll, &QTimer::timeout, [this] { poll(); });
        m_since.start();
        m_poll.start(10);
    }
    explicit BoxCloser(Answer answer) : BoxCloser(WhenUp::InTheActiveWindow, std::move(answer)) {}
    // A test that returns before asking still fails on what the closer saw.
    ~BoxCloser()
    {
        if (!m_failure.isEmpty() && !m_asked && !QTest::currentTestFailed())
            QTest::qFail(m_failure.constData(), __FILE__, __LINE__);
    }
    BoxCloser(const BoxCloser &) = delete;
    BoxCloser &operator=(const BoxCloser &) = delete;

    // Whether a box came up, was answered and went, each in time.
    bool done()
    {
        m_asked = true;
        if (m_failure.isEmpty() && m_phase == Phase::Waiting)
            m_failure = "no box came up";
        if (m_failure.isEmpty() && m_phase == Phase::Up)
            m_failure = "the box was never answered";
        if (m_failure.isEmpty() && m_phase == Phase::Answered && m_box && m_box->isVisible())
            m_failure = "the box was still up after its answer";
        return m_failure.isEmpty();
    }
    // What the closer waited for in vain, once done() is false.
    const char *failure() const { return m_failure.constData(); }
    // Whether any box came up: for a test where none may.
    bool cameUp() const { return m_phase != Phase::Waiting; }

private:
    enum class Phase { Waiting, Up, Answered, Gone };

    void fail(const QString &what)
    {
        m_failure = what.toUtf8();
        if (m_box)
            m_box->reject();
    }

    void poll()
    {
        const qint64 bound = waitBound.count();
        // One box only: any other, or any after a failure, is put away at once.
        if (!m_failure.isEmpty() || m_phase == Phase::Gone) {
            if (QMessageBox *late = openBox(); late && late != m_box) {
                if (m_failure.isEmpty())
                    m_failure = "a second box came up";
                late->reject();
            }
            return;
        }
        if (m_phase == Phase::Waiting) {
            m_box = openBox();
            if (!m_box) {
                if (m_since.hasExpired(bound))
                    fail(QStringLiteral("no box came up within %1 ms").arg(bound));
                return;
            }
            m_phase = Phase::Up;
            m_since.start();
        }
        const QString title = m_box ? m_box->windowTitle() : QString();
        if (m_phase == Phase::Up) {
            if (!m_box || !m_box->isVisible()) {
                fail(QStringLiteral("the box \"%1\" went before its answer").arg(title));
                return;
            }
            if (m_when == WhenUp::InTheActiveWindow && !m_box->window()->isActiveWindow()) {
                if (m_since.hasExpired(bound))
                    fail(QStringLiteral("the box \"%1\" came up in a window that did not become "
                                        "active within %2 ms")
                             .arg(title)
                             .arg(bound));
                return;
            }
            // The answer may run loops of its own, in which the poll goes on.
            m_phase = Phase::Answered;
            m_since.start();
            m_answer(m_box);
            return;
        }
        if (!m_box || !m_box->isVisible())
            m_phase = Phase::Gone;
        else if (m_since.hasExpired(bound))
            fail(QStringLiteral("the box \"%1\" did not go within %2 ms of its answer")
                     .arg(title)
                     .arg(bound));
    }

    WhenUp m_when;
    Answer m_answer;
    QTimer m_poll;
    QElapsedTimer m_since;
    Phase m_phase = Phase::Waiting;
    QPointer<QMessageBox> m_box;
    QByteArray m_failure;
    bool m_asked = false;
};
