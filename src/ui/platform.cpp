#include "platform.h"

#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPlatformSurfaceEvent>
#include <QRegularExpression>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <atomic>

namespace
{

bool onWayland()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

// Watches the window's resizes from the moment the frame Qt draws around it is there until the
// window takes a size chosen knowing of that frame; where the compositor draws the frame, Qt
// draws none, and it watches on.
class TitleBarWatch : public QObject
{
public:
    TitleBarWatch(QWidget &window, QSize size) : QObject(&window), m_window(window), m_size(size) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != &m_window || event->type() != QEvent::Resize)
            return false;
        const QWindow *handle = m_window.windowHandle();
        // On Wayland a frame is Qt's own: the compositor draws none around a client.
        if (!handle || handle->frameMargins().isNull())
            return false;
        const QMargins frame = handle->frameMargins();
        // The size the compositor worked out before the frame came, the frame then fitted
        // inside it. A compositor may send it again after the window took its own size back
        // (KWin answers the window's first geometry, without the frame, once the frame is
        // there).
        const QSize withoutFrame = m_size.shrunkBy(frame);
        const bool first = !m_framed;
        m_framed = true;
        if (m_window.size() == m_size)
            return false;
        // A maximised window, or any other size, is the player's or the compositor's choice
        // knowing of the frame, and stays.
        if (m_window.windowState() == Qt::WindowNoState &&
            (first || m_window.size() == withoutFrame)) {
            QTimer::singleShot(0, &m_window,
                               [window = &m_window, size = m_size] { window->resize(size); });
            return false;
        }
        m_window.removeEventFilter(this);
        deleteLater();
        return false;
    }

private:
    QWidget &m_window;
    const QSize m_size;
    bool m_framed = false;
};

// Qt's Wayland client up to 6.4 handles the compositor's done for a window's frame callback on
// a thread of its own, which destroys the callback, while hiding or destroying the window
// destroys it on the main thread; neither takes a lock (Qt 6.5 mended it: "Fix frame sync related
// to unprotected multithread access"). A done that comes as the window goes has the callback
// destroyed twice: libwayland aborts the program ("wl_proxy_unref: Assertion 'proxy->refcount >
// 0' failed"), or the thread uses the freed window. The menu's popup goes as an item is chosen,
// and the window as the program quits, each just after it was drawn.
constexpr bool frameCallbackUnguarded = QT_VERSION < QT_VERSION_CHECK(6, 5, 0);

// Qt's own bound on the compositor's frame: past it, Qt takes the window as not shown, and a
// compositor that sends no frame for it sends no done either.
constexpr int frameBound = 100;

// Ends a wait at the window's next update, which Qt delivers once no frame callback is pending;
// the update is not passed on, so that the window draws no new frame before it goes.
class UpdateWait : public QObject
{
public:
    explicit UpdateWait(QEventLoop &loop) : m_loop(loop) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::UpdateRequest)
            return false;
        m_loop.quit();
        return true;
    }

private:
    QEventLoop &m_loop;
};

// Watches the application for every window given a surface, and holds each one's hiding until
// its frame has ended: Qt tells of the hiding before it takes the surface down.
class FrameEnd : public QObject
{
public:
    explicit FrameEnd(QObject &owner) : QObject(&owner) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::PlatformSurface &&
            static_cast<QPlatformSurfaceEvent *>(event)->surfaceEventType() ==
                QPlatformSurfaceEvent::SurfaceCreated)
            if (auto *window = qobject_cast<QWindow *>(watched))
                connect(window, &QWindow::visibleChanged, this, &FrameEnd::visibilityChanged,
                        Qt::UniqueConnection);
        return false;
    }

private:
    void visibilityChanged(bool visible)
    {
        auto *window = qobject_cast<QWindow *>(sender());
        if (visible || !window || !window->isExposed())
            return;
        QEventLoop loop;
        UpdateWait wait(loop);
        QTimer bound;
        bound.setSingleShot(true);
        connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
        window->installEventFilter(&wait);
        window->requestUpdate();
        bound.start(frameBound);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        window->removeEventFilter(&wait);
    }
};

// The handler that was in use before dropQtNoise put its own in front. Qt keeps one plain
// function as the handler, so the one it hands on to can only be kept here.
std::atomic<QtMessageHandler> nextMessageHandler{nullptr};

void dropNoise(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (!Platform::staleTextInputLeave(type, context, message))
        nextMessageHandler.load()(type, context, message);
}

} // namespace

namespace Platform
{

bool placesWindows()
{
    return !onWayland();
}

void keepSizeUnderOwnTitleBar(QWidget &window, QSize size)
{
    if (onWayland())
        window.installEventFilter(new TitleBarWatch(window, size));
}

void letFramesEndBeforeHiding(QWidget &window)
{
    if (frameCallbackUnguarded && onWayland())
        QCoreApplication::instance()->installEventFilter(new FrameEnd(window));
}

// Qt's Wayland text input (text-input-v3, Qt 6.4 to 6.8 and newer releases alike) keeps the
// surface it entered after it destroyed that surface. The compositor's leave for it, sent
// before the compositor saw it destroyed (GNOME sends one each time a menu closes), reaches
// Qt with the surface gone, as null: Qt takes it for the leave of another surface, warns and
// ignores it. The next enter sets the text input right again; the game has no text to type.
bool staleTextInputLeave(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    static const QRegularExpression staleLeave(QRegularExpression::anchoredPattern(
        QStringLiteral("(?:virtual )?void QtWaylandClient::QWaylandTextInputv3::"
                       "zwp_text_input_v3_leave\\(wl_surface\\*\\) Got leave event for surface "
                       "0x0 (?:focused|with focusing) surface 0x[1-9a-f][0-9a-f]*")));
    return type == QtWarningMsg && qstrcmp(context.category, "qt.qpa.wayland.textinput") == 0 &&
           staleLeave.match(message).hasMatch();
}

void dropQtNoise()
{
    // Qt answers with its own default handler where none was installed.
    const QtMessageHandler previous = qInstallMessageHandler(nullptr);
    if (previous != dropNoise)
        nextMessageHandler = previous;
    qInstallMessageHandler(dropNoise);
}

// With no platform chosen, Qt tries Wayland first in a Wayland session (WAYLAND_DISPLAY, or
// XDG_SESSION_TYPE where that is unset), then X: where X has no display either, the session
// is the one the player meant.
QByteArray unreachableMessage()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM").split(';').first().split(':').first();
    const QByteArray display = qgetenv("DISPLAY");
    const QByteArray waylandDisplay = qgetenv("WAYLAND_DISPLAY");
    const bool waylandSession = display.isEmpty() && (!waylandDisplay.isEmpty() ||
                                                      qgetenv("XDG_SESSION_TYPE") == "wayland");
    const bool wayland = platform.startsWith("wayland") || (platform.isEmpty() && waylandSession);
    if (wayland && waylandDisplay.isEmpty())
        return QStringLiteral("tressac : aucun compositeur Wayland, la variable WAYLAND_DISPLAY "
                              "n'est pas définie.")
            .toLocal8Bit();
    if (wayland)
        return QStringLiteral("tressac : impossible de joindre le compositeur Wayland \"%1\" "
                              "(WAYLAND_DISPLAY).")
            .arg(QString::fromLocal8Bit(waylandDisplay))
            .toLocal8Bit();
    if (!platform.isEmpty() && platform != "xcb")
        return QStringLiteral("tressac : la plateforme graphique \"%1\" (QT_QPA_PLATFORM) n'a "
                              "pas pu démarrer.")
            .arg(QString::fromLocal8Bit(platform))
            .toLocal8Bit();
    if (display.isEmpty())
        return QStringLiteral("tressac : aucun écran, la variable DISPLAY n'est pas définie.")
            .toLocal8Bit();
    return QStringLiteral("tressac : impossible d'ouvrir l'écran \"%1\" (DISPLAY).")
        .arg(QString::fromLocal8Bit(display))
        .toLocal8Bit();
}

} // namespace Platform
