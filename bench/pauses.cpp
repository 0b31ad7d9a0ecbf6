// Times the game's one-second pause, Form1::Pause itself, against a bare sleep of a second,
// alternately, with the game's window shown; then closes the game's window in the first pause
// of a computer's turn, as a window manager's close box does, in `closes` fresh windows, and
// takes the process's CPU and the wall time from the close until the application's loop has
// returned. Prints the overshoots and the closes' costs in microseconds as JSON.
//   bench_pauses [count [closes]]
#include "form1.h"
#include "referencewindow.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace
{

double overshootMicroseconds(const std::function<void()> &pause)
{
    const auto start = std::chrono::steady_clock::now();
    pause();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    return std::chrono::duration<double, std::micro>(elapsed - std::chrono::seconds(1)).count();
}

// The process's CPU time so far, every thread's, user and system.
std::chrono::microseconds processCpu()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto of = [](const timeval &time) {
        return std::chrono::seconds(time.tv_sec) + std::chrono::microseconds(time.tv_usec);
    };
    return of(usage.ru_utime) + of(usage.ru_stime);
}

std::string list(const std::vector<double> &values)
{
    std::string text = "[";
    for (double value : values)
        text += (text.size() > 1 ? ", " : "") + std::to_string(value);
    return text + "]";
}

} // namespace

int main(int argc, char *argv[])
{
    const int count = argc > 1 ? std::atoi(argv[1]) : 20;
    const int closes = argc > 2 ? std::atoi(argv[2]) : 5;
    int qtArgc = 1;
    QApplication app(qtArgc, argv);

    Form1 game;
    ReferenceWindow bare;
    game.show();
    bare.show();

    // The game pauses inside a click handler, with its window long up: start from the event
    // loop once the windows' first paints are done.
    std::vector<double> tressac;
    std::vector<double> reference;
    QTimer::singleShot(500, [&] {
        for (int i = 0; i < count; ++i) {
            tressac.push_back(overshootMicroseconds([&game] { game.Form1::Pause(); }));
            reference.push_back(overshootMicroseconds([&bare] { bare.ReferenceWindow::pause(); }));
        }
        QCoreApplication::quit();
    });
    int status = app.exec();
    game.hide();
    bare.hide();

    // As the program runs: the window is the last one, so its close quits the application,
    // and the game itself ends the loop once the turn is over. The close comes 300 ms into
    // the first pause.
    std::vector<double> closeCpu;
    std::vector<double> closeWall;
    for (int i = 0; i < closes && status == 0; ++i) {
        Form1 window;
        window.show();
        std::chrono::microseconds cpuAtClose{};
        std::chrono::steady_clock::time_point wallAtClose;
        QTimer::singleShot(500, &window, [&] {
            window.buttonWidget(Form1::Command2)->click();
            QTimer::singleShot(300, &window, [&] {
                cpuAtClose = processCpu();
                wallAtClose = std::chrono::steady_clock::now();
                window.close();
            });
            window.buttonWidget(Form1::Command3)->click();
        });
        status = app.exec();
        closeCpu.push_back(double((processCpu() - cpuAtClose).count()));
        closeWall.push_back(std::chrono::duration<double, std::micro>(
                                std::chrono::steady_clock::now() - wallAtClose)
                                .count());
    }
    std::printf("{\"tressac_us\": %s, \"reference_us\": %s, \"close_cpu_us\": %s, "
                "\"close_wall_us\": %s}\n",
                list(tressac).c_str(), list(reference).c_str(), list(closeCpu).c_str(),
                list(closeWall).c_str());
    return status;
}
