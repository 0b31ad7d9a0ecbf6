#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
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

// When a box is up for its answer: once its window is active, as a person's keys reach only
// the active window and Qt matches access keys (Alt+O) against it; given sooner, before the
// platform's activation of a window just shown has been handled, they would go nowhere. Or
// once shown, where no window is given the keyboard (a headless compositor with no keyboard)
// and the answer goes straight to the window.
enum class WhenUp { InTheActiveWindow, Shown };

// A box runs its own loop, so the test arms its answer before the click that opens it: a poll
// hands the box to `answer` once it is up. Each wait is bounded, so that a test fails within
// seconds instead of hanging: a box whose window does not become active, or that is still up a
// while after its answer, fails the test, named, and is put away so that its loop ends.
inline std::unique_ptr<QTimer> armBoxCloser(WhenUp when, std::function<void(QMessageBox *)> answer)
{
    constexpr qint64 bound = 5000;
    struct Watch {
        QPointer<QMessageBox> box; // the box seen up, then answered
        bool answered = false;
        QElapsedTimer since;
    };
    auto timer = std::make_unique<QTimer>();
    QObject::connect(
        timer.get(), &QTimer::timeout,
        [t = timer.get(), answer, when, watch = std::make_shared<Watch>()] {
            const auto giveUp = [&](const char *what) {
                t->stop();
                const QString title = watch->box->windowTitle();
                watch->box->reject();
                QTest::qFail(qPrintable(QStringLiteral("the box \"%1\" %2 within %3 ms")
                                            .arg(title, QLatin1String(what))
                                            .arg(bound)),
                             __FILE__, __LINE__);
            };
            if (watch->answered) {
                if (!watch->box || !watch->box->isVisible())
                    t->stop();
                else if (watch->since.hasExpired(bound))
                    giveUp("did not go after its answer");
                return;
            }
            QMessageBox *box = watch->box ? watch->box.data() : openBox();
            if (!box || !box->isVisible()) {
                watch->box = nullptr;
                return;
            }
            if (watch->box != box) {
                watch->box = box;
                watch->since.start();
            }
            if (when == WhenUp::InTheActiveWindow && !box->window()->isActiveWindow()) {
                if (watch->since.hasExpired(bound))
                    giveUp("came up in a window that did not become active");
                return;
            }
            watch->answered = true;
            watch->since.start();
            answer(box);
        });
    timer->start(10);
    return timer;
}

inline std::unique_ptr<QTimer> armBoxCloser(std::function<void(QMessageBox *)> answer)
{
    return armBoxCloser(WhenUp::InTheActiveWindow, std::move(answer));
}
