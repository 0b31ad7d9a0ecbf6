#include "form1.h"
#include "inputpolicy.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QTime>
#include <QTimer>

#include <chrono>
#include <thread>

// The computer's pause: just over one second from its start on a clock that only moves
// forward, so the time of day or a change of the wall clock cannot stretch or cut it.
void Form1::Pause()
{
    if (m_closeRequested)
        return;
    const auto start = std::chrono::steady_clock::now();
    // The computer's new total goes on screen with its card, within the pause, and a reader
    // is told the card.
    m_label1_0->repaint();
    followTable();
    waitTakingNoInput(start + std::chrono::seconds(1) - std::chrono::steady_clock::now());
}

// The thread waits in an event loop that takes no input, so that it still answers a screen
// reader asking about the card just told, and ends at the first reading of the clock past the
// time; input that arrives meanwhile is thrown away. The wait ends at once when the window is
// closed, whose close ends its loop, or when the application quits: from then on every event
// loop returns at once, and one started again would spin out the rest of the time.
void Form1::waitTakingNoInput(std::chrono::steady_clock::duration time)
{
    using Clock = std::chrono::steady_clock;
    // Qt's timers count whole milliseconds, and the loop sleeps for one to the next whole
    // millisecond, so a timer can fire up to a millisecond past its time. The loop is woken a
    // millisecond before the last whole one, and the thread sleeps the rest, under two
    // milliseconds, to the end: the wait ends a fraction of a millisecond past its time.
    constexpr std::chrono::milliseconds timerLate(1);
    const Clock::time_point end = Clock::now() + time;
    const InputPolicy::Discarding discarding(*m_input);
    QEventLoop wait;
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    QObject::connect(&wake, &QTimer::timeout, &wait, &QEventLoop::quit);
    m_wait = &wait;
    // A close handled in the same pass of the loop as the timer's timeout leaves the timer
    // stopped, as if the time had come: the close is seen here.
    for (Clock::time_point now = Clock::now(); now <= end && !m_closeRequested;
         now = Clock::now()) {
        const auto wakeIn = std::chrono::floor<std::chrono::milliseconds>(end - now) - timerLate;
        if (wakeIn <= std::chrono::milliseconds(0)) {
            std::this_thread::sleep_until(end);
            continue;
        }
        wake.start(wakeIn);
        wait.exec(QEventLoop::ExcludeUserInputEvents);
        // The timer still runs: the loop was ended by the close or the application's quit.
        if (wake.isActive())
            break;
    }
    m_wait = nullptr;
    // Clicks and keys given meanwhile are thrown away, not queued: they must not start
    // anything after the turn nor answer the outcome box before the player has seen it.
    QCoreApplication::processEvents();
    clearNewsTold();
}

// Seconds since midnight, with their fraction: the seed of each deal.
float Form1::Timer() const
{
    return float(QTime::currentTime().msecsSinceStartOfDay()) / 1000.0f;
}
