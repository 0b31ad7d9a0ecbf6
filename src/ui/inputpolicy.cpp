#include "inputpolicy.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QWidget>
#include <QWindow>

#include <chrono>
#include <limits>

namespace
{

// A screen reader's key listener has Qt deliver a copy of each key event it has seen, posted
// with no time stamp; only the originals tell a press from a repeat.
bool isCopy(const QKeyEvent &key)
{
    return !key.spontaneous() && key.timestamp() == 0;
}

// Held, the arrows move through the menu as a person expects; nothing else repeats.
bool repeatsWanted(int key)
{
    return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right;
}

// No desktop repeats a held key sooner than a tenth of a second after its press.
constexpr quint64 shortestRepeatDelay = 100;
// Long enough for the press of an X repeat to follow its release under load, too short for a
// player to notice a key let go a moment late.
constexpr std::chrono::milliseconds repeatPairWait{50};

bool isInput(const QEvent *event)
{
    return dynamic_cast<const QInputEvent *>(event) || event->type() == QEvent::Shortcut ||
           event->type() == QEvent::ContextMenu;
}

} // namespace

InputPolicy::InputPolicy(QWidget &window, const QList<QPushButton *> &buttons)
    : QObject(&window), m_window(window), m_buttons(buttons)
{
    m_releaseTimer.setSingleShot(true);
    m_releaseTimer.setInterval(repeatPairWait);
    connect(&m_releaseTimer, &QTimer::timeout, this, &InputPolicy::deliverHeldBack);
    // A key let go as the keyboard passes to another window, a menu closing say, or to another
    // program, may never be seen let go: the keys held are known afresh.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this] { m_down.clear(); });
    qApp->installEventFilter(this);
}

InputPolicy::Discarding::Discarding(InputPolicy &policy) : m_policy(policy)
{
    ++m_policy.m_discarding;
}

InputPolicy::Discarding::~Discarding()
{
    --m_policy.m_discarding;
}

// One box at a time: while a box is up, no handler runs that could bring up another.
InputPolicy::BoxOnly::BoxOnly(InputPolicy &policy, QWidget &box) : m_policy(policy)
{
    m_policy.m_box = &box;
    m_policy.m_boxKeys.clear();
    m_policy.m_boxButtons = {};
    // The window's own access keys would share letters with the box's ("&Non", "&Nouvelle
    // donne"), and Qt then only moves the focus for either.
    const QList<QAbstractButton *> buttons = box.window()->findChildren<QAbstractButton *>();
    for (QAbstractButton *button : buttons) {
        if (box.isAncestorOf(button) || button->shortcut().isEmpty())
            continue;
        m_accessKeys.append({button, button->shortcut()});
        button->setShortcut(QKeySequence());
    }
}

InputPolicy::BoxOnly::~BoxOnly()
{
    for (const auto &[button, keys] : std::as_const(m_accessKeys))
        if (button)
            button->setShortcut(keys);
    m_policy.m_box = nullptr;
}

bool InputPolicy::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return filterKey(watched, *static_cast<QKeyEvent *>(event));
    default:
        break;
    }
    if (!isInput(event))
        return false;
    if (m_discarding > 0)
        return true;
    return m_box && filterForBox(watched, event);
}

// Under load Qt may hand out the release of an X repeat before the press that comes with it,
// which would then pass for the key let go. A release that may be one, of a key held past the
// shortest repeat delay, waits a moment for the press; it goes on once none came. Only an
// original is asked about: a reader's copy is never held back.
bool InputPolicy::mayBeRepeatRelease(const QObject *watched, const QKeyEvent &key) const
{
    if (m_redelivering || key.type() != QEvent::KeyRelease || key.isAutoRepeat() ||
        !watched->isWindowType() || repeatsWanted(key.key()))
        return false;
    const auto down = m_down.constFind(key.key());
    return down != m_down.cend() && key.timestamp() >= *down &&
           key.timestamp() - *down >= shortestRepeatDelay;
}

void InputPolicy::deliverHeldBack()
{
    m_releaseTimer.stop();
    const std::unique_ptr<QKeyEvent> release = std::move(m_heldBack);
    if (!release || !m_heldBackTo)
        return;
    m_redelivering = true;
    QCoreApplication::sendEvent(m_heldBackTo, release.get());
    m_redelivering = false;
}

bool InputPolicy::repeated(const QKeyEvent &key) const
{
    if (key.isAutoRepeat())
        return true;
    if (key.type() == QEvent::KeyRelease)
        return false;
    if (m_down.contains(key.key()))
        return true;
    // X repeats a key held past its delay as a release and a press at one time stamp; a key of
    // its own is never let go and pressed again so fast.
    const auto release = m_lastRelease.constFind(key.key());
    return release != m_lastRelease.cend() && release->time == key.timestamp() &&
           release->heldFor >= shortestRepeatDelay;
}

bool InputPolicy::filterKey(QObject *watched, QKeyEvent &key)
{
    const bool release = key.type() == QEvent::KeyRelease;
    const bool copy = isCopy(key);
    if (copy && key.key() == Qt::Key_Alt) {
        key.accept();
        return true;
    }
    if (m_heldBack && !m_redelivering) {
        // The press that makes a held-back release half of an X repeat: the key is still down.
        if (!release && key.key() == m_heldBack->key() &&
            key.timestamp() == m_heldBack->timestamp()) {
            m_heldBack.reset();
            m_releaseTimer.stop();
        } else {
            deliverHeldBack();
        }
    }
    if (!copy && mayBeRepeatRelease(watched, key)) {
        m_heldBack.reset(static_cast<QKeyEvent *>(key.clone()));
        m_heldBackTo = static_cast<QWindow *>(watched);
        m_releaseTimer.start();
        key.accept();
        return true;
    }

    // The same press or release reaches the window, then the focused widget and its parents,
    // and a press may come first as a shortcut override: each is judged once.
    // A copy keeps Qt's repeat flag alone. It is all the window sees of a key when a screen
    // reader connected after the window was made: the reader's listener then takes each
    // original before the window's filter does.
    bool repeat = copy && key.isAutoRepeat();
    bool stray = false;
    if (!copy) {
        if (m_judged.key == key.key() && m_judged.time == key.timestamp() &&
            m_judged.release == release && m_judged.autoRepeat == key.isAutoRepeat()) {
            repeat = m_judged.repeat;
            stray = m_judged.stray;
        } else {
            repeat = repeated(key);
            if (release) {
                const auto down = m_down.constFind(key.key());
                stray = !repeat && down == m_down.cend();
                // A key let go that was pressed unseen may have been held for any time.
                const quint64 heldFor = down == m_down.cend() || key.timestamp() < *down
                                            ? std::numeric_limits<quint64>::max()
                                            : key.timestamp() - *down;
                m_lastRelease.insert(key.key(), {key.timestamp(), heldFor});
                if (!repeat)
                    m_down.remove(key.key());
            } else if (!repeat) {
                m_down.insert(key.key(), key.timestamp());
            }
            m_judged = {key.key(), key.timestamp(), release, key.isAutoRepeat(), repeat, stray};
        }
    }

    if (m_discarding > 0 || ((repeat || stray) && !repeatsWanted(key.key()))) {
        // Taken over, a repeated access key fires nothing.
        key.accept();
        return true;
    }
    if (m_box && filterForBox(watched, &key))
        return true;
    if (m_buttons.contains(watched) && key.type() != QEvent::ShortcutOverride)
        return pressedByEnter(watched, key);
    return false;
}

// Input that arrives while the box is up: the rest of the window takes none, and the window's
// own events tell what was pressed since the box came up.
bool InputPolicy::filterForBox(QObject *watched, QEvent *event)
{
    if (auto *widget = qobject_cast<QWidget *>(watched))
        return widget != m_box && !m_box->isAncestorOf(widget);
    if (!watched->isWindowType())
        return false;
    // A click outside the box goes nowhere, not even to move the focus: Qt gives a clicked
    // widget the focus before any filter sees the click.
    if (auto *mouse = dynamic_cast<const QSinglePointEvent *>(event);
        mouse && watched == m_window.windowHandle()) {
        const QWidget *target = m_window.childAt(mouse->position().toPoint());
        if (target != m_box && !m_box->isAncestorOf(target))
            return true;
    }
    switch (event->type()) {
    case QEvent::KeyPress:
        m_boxKeys.insert(static_cast<const QKeyEvent *>(event)->key());
        return false;
    case QEvent::KeyRelease:
        // Once pressed afresh, every later release of the key is one: a screen reader's copy
        // comes after the original.
        return !m_boxKeys.contains(static_cast<const QKeyEvent *>(event)->key());
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        m_boxButtons |= static_cast<const QMouseEvent *>(event)->button();
        return false;
    case QEvent::MouseButtonRelease: {
        const Qt::MouseButton button = static_cast<const QMouseEvent *>(event)->button();
        if (!(m_boxButtons & button))
            return true;
        m_boxButtons &= ~button;
        return false;
    }
    default:
        return false;
    }
}

// Return and the keypad's Enter stand for the space bar on the window's buttons.
bool InputPolicy::pressedByEnter(QObject *watched, const QKeyEvent &key)
{
    if ((key.key() != Qt::Key_Return && key.key() != Qt::Key_Enter) ||
        (key.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    QKeyEvent space(key.type(), Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "),
                    key.isAutoRepeat());
    space.setTimestamp(key.timestamp());
    QCoreApplication::sendEvent(watched, &space);
    return true;
}
