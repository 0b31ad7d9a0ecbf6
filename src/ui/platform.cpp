#include "platform.h"

#include <QGuiApplication>
#include <QString>

namespace Platform
{

bool placesWindows()
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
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
