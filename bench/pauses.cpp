// Times the game's one-second pause, Form1::Pause itself, against a bare sleep of a second,
// alternately, with the game's window shown; prints the overshoots in microseconds as JSON.
//   bench_pauses [count]
#include "form1.h"
#include "referencewindow.h"

#include <QApplication>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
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
    const int status = app.exec();
    std::printf("{\"tressac_us\": %s, \"reference_us\": %s}\n", list(tressac).c_str(),
                list(reference).c_str());
    return status;
}
