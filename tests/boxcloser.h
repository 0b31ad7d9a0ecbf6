#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <functional>
#include <memory>

// A box is modal and runs its own loop, so the test arms its answer before the click that
// opens it: a poll hands the box to `answer` once it is the active modal widget.
inline std::unique_ptr<QTimer> armBoxCloser(std::function<void(QMessageBox *)> answer)
{
    auto timer = std::make_unique<QTimer>();
    QObject::connect(timer.get(), &QTimer::timeout, [t = timer.get(), answer] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            t->stop();
            answer(box);
        }
    });
    timer->start(10);
    return timer;
}
