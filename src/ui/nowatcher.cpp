#include "platform.h"

#include <QAbstractNativeEventFilter>

// Built without xcb: no other client can destroy the window behind Qt's back.
std::unique_ptr<QAbstractNativeEventFilter> Platform::destroyWatcher(const QWidget &,
                                                                     std::function<void()>)
{
    return nullptr;
}
