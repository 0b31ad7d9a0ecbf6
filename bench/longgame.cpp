// Plays many deals through the game's own handlers, or the reference window's, offscreen and
// with no pause or box, and prints the resident memory at two points as one JSON line.
//   bench_longgame tressac|reference [deals]
#include "form1.h"
#include "referencewindow.h"
#include "rss.h"

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>

namespace
{

class LongGame : public Form1
{
public:
    int MsgBox(const QString &, int, const QString &) override { return 1; }
    void Pause() override {}
    // A distinct seed for every deal: the real clock would repeat within a tight loop.
    float Timer() const override { return 1.0f + 0.001f * float(deals); }
    void End() override {}

    // Stand at once, after one card, on 17 or more, or draw until the hand is over: four
    // kinds of deal in turn, so busts, fifth cards and every length of computer's turn occur.
    void playDeal()
    {
        ++deals;
        Command2_Click();
        const int kind = deals % 4;
        int hits = 0;
        while (enabled(Command1)) {
            const bool hit = kind == 1   ? hits < 1
                             : kind == 2 ? PlayerTotals[PlayerShown] < 17
                                         : kind == 3;
            if (!hit)
                break;
            Command1_Click();
            ++hits;
        }
        if (enabled(Command3))
            Command3_Click();
        if (deals % 1000 == 0)
            mnunew_Click();
    }

    int deals = 0;
};

class LongReference : public ReferenceWindow
{
public:
    void pause() override {}
    void announce() override {}
};

} // namespace

int main(int argc, char *argv[])
{
    const bool reference = argc > 1 && std::strcmp(argv[1], "reference") == 0;
    const int deals = argc > 2 ? std::atoi(argv[2]) : 10000;
    int qtArgc = 1;
    QApplication app(qtArgc, argv);

    LongGame game;
    LongReference bare;
    QMainWindow &window = reference ? static_cast<QMainWindow &>(bare) : game;
    const std::function<void()> playDeal = reference ? std::function<void()>([&bare] {
        bare.deal();
        bare.stand();
    })
                                                     : [&game] { game.playDeal(); };
    window.show();
    QCoreApplication::processEvents();

    // As in play, the event loop runs between clicks: paints, deferred deletions and the like.
    long at100 = -1;
    const auto start = std::chrono::steady_clock::now();
    for (int deal = 1; deal <= deals; ++deal) {
        playDeal();
        QCoreApplication::processEvents();
        if (deal == 100)
            at100 = residentKib();
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long atEnd = residentKib();
    std::printf("{\"deals\": %d, \"rss_kib_at_100\": %ld, \"rss_kib_at_end\": %ld, "
                "\"growth_kib\": %ld, \"seconds\": %.2f}\n",
                deals, at100, atEnd, atEnd - at100, seconds);
    return 0;
}
