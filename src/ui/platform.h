#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>

class QAbstractNativeEventFilter;
class QMessageLogContext;
class QWidget;

// The platform adapters: what differs with the window system the program runs on (one
// executable runs on X11 and on Wayland, so it is decided at run time, from Qt's platform
// name), the watch that only X11 needs (built where the build found xcb, nowatcher.cpp
// elsewhere), the handler that drops Qt's one known false warning once the program runs, and
// what the program says where no window system can be reached.
namespace Platform
{

// Whether the program may place its own windows. A Wayland compositor places every window
// itself.
bool placesWindows();

// Where Qt draws the window's title bar itself (a Wayland compositor that draws none), the
// compositor may have worked out the window's size before that title bar was there; Qt then
// fits the bar inside that size, at the cost of the client area. The window is given back
// its own size when Qt's title bar comes, and again whenever the compositor sends that size
// once more, until the window takes another size (the player's or the compositor's, knowing of
// the bar), which it keeps.
void keepSizeUnderOwnTitleBar(QWidget &window, QSize size);

// Where Qt's Wayland client destroys a frame callback twice when a window's surface goes just
// as the compositor's frame ends (Qt up to 6.4; the fault is told where it is defined), every
// window of the application lets its last frame end, within a bound, before it is hidden. It
// watches for as long as the window lives. Only a window hidden while the application runs is
// held so: once the application has quit, no event loop runs to wait in.
void letFramesEndBeforeHiding(QWidget &window);

// Whether a line Qt logs is Qt's warning of a text-input leave for a surface Qt has already
// destroyed; the fault is told where it is defined.
bool staleTextInputLeave(QtMsgType type, const QMessageLogContext &context, const QString &message);

// Puts a message handler in front of the one in use that drops that warning and hands every
// other line on to it.
void dropQtNoise();

// The one line that says which window system could not be reached, from the environment Qt
// chose its platform by; for the moment before the platform exists, when Qt gives up.
QByteArray unreachableMessage();

// A watch for another client destroying the window outright, which Qt takes no note of: it
// calls destroyed once Qt is done with the event. Only X11 lets another client do it; where
// the build found no xcb, there is no watch (null).
std::unique_ptr<QAbstractNativeEventFilter> destroyWatcher(const QWidget &window,
                                                           std::function<void()> destroyed);

} // namespace Platform
