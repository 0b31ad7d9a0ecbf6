#include "form1.h"

#include <QLabel>
#include <QTime>

#include <chrono>
#include <thread>

// The computer's pause: just over one second on a clock that only moves forward, so the time
// of day or a change of the wall clock cannot stretch or cut it. The thread sleeps until the
// deadline rather than spinning; input that arrives meanwhile is then thrown away.
void Form1::Pause()
{
    if (m_closeRequested)
        return;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    const Clock::time_point deadline = start + std::chrono::seconds(1);
    // The computer's new total goes on screen with its card, within the pause.
    m_label1_0->repaint();
    while (Clock::now() - start <= std::chrono::seconds(1))
        std::this_thread::sleep_until(deadline + std::chrono::microseconds(1));
    discardPendingInput();
}

// Seconds since midnight, with their fraction: the seed of each deal.
float Form1::Timer() const
{
    return float(QTime::currentTime().msecsSinceStartOfDay()) / 1000.0f;
}
