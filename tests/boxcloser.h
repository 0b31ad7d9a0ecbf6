#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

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

// A box runs its own loop, so the test arms its answer before the click that opens it: a poll
// hands the box to `answer` once it is up.
inline std::unique_ptr<QTimer> armBoxCloser(std::function<void(QMessageBox *)> answer)
{
    auto timer = std::make_unique<QTimer>();
    QObject::connect(timer.get(), &QTimer::timeout, [t = timer.get(), answer] {
        if (QMessageBox *box = openBox()) {
            t->stop();
            answer(box);
        }
    });
    timer->start(10);
    return timer;
}
