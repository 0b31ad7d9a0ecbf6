#pragma once

#include <QAccessible>
#include <QStringList>

#include <chrono>

// What the window has told a screen reader, so that it tells only what changed. Form1 holds
// it; reader.cpp alone fills it in, as it follows the table.
struct Reader {
    // How long a box waits after news for a screen reader to say it. A reader says a box as it
    // comes up, before news still waiting: half a second lets Orca take the news from the bus
    // and begin it first, on a loaded machine too.
    static constexpr std::chrono::milliseconds newsTime{500};

    // What the reader was last told of each hand.
    QStringList toldPlayer;
    QStringList toldOrdi;
    // Set when news is told, until a wait has let a screen reader say it.
    bool newsTold = false;
    // Set once a handler is done: news still in view is old, and goes when the table is next
    // followed.
    bool oldNews = false;
    // Set when the focus passed to a button since the table was followed.
    bool focusPassed = false;
};

// While it is held, a screen reader hears of no change: of a box being made, before it comes into
// view. A reader told of a widget out of view may keep it as out of view once it is, and then
// finds nothing in it to review.
class Unheard
{
public:
    Unheard() : m_previous(QAccessible::installUpdateHandler([](QAccessibleEvent *) {})) {}
    ~Unheard() { end(); }
    Unheard(const Unheard &) = delete;
    Unheard &operator=(const Unheard &) = delete;

    void end()
    {
        if (m_held)
            QAccessible::installUpdateHandler(m_previous);
        m_held = false;
    }

private:
    QAccessible::UpdateHandler m_previous;
    bool m_held = true;
};
