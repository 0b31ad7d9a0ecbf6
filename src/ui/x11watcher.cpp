#include "platform.h"

#include <QAbstractNativeEventFilter>
#include <QTimer>
#include <QWidget>

#include <xcb/xcb.h>

#include <utility>

namespace
{

// Only Qt's X11 platform hands out xcb events: on any other this never fires.
class X11DestroyWatcher : public QAbstractNativeEventFilter
{
public:
    X11DestroyWatcher(const QWidget &window, std::function<void()> destroyed)
        : m_window(window), m_destroyed(std::move(destroyed))
    {
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        // The top bit of the type marks an event another client sent; the type is the rest.
        if ((event->response_type & 0x7F) == XCB_DESTROY_NOTIFY &&
            static_cast<const xcb_destroy_notify_event_t *>(message)->window ==
                m_window.internalWinId())
            QTimer::singleShot(0, &m_window, m_destroyed);
        return false;
    }

private:
    const QWidget &m_window;
    std::function<void()> m_destroyed;
};

} // namespace

std::unique_ptr<QAbstractNativeEventFilter>
Platform::destroyWatcher(const QWidget &window, std::function<void()> destroyed)
{
    return std::make_unique<X11DestroyWatcher>(window, std::move(destroyed));
}
