#pragma once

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
