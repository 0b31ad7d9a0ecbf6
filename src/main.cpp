#include "form1.h"

#include <QApplication>
#include <QByteArray>
#include <QIcon>
#include <QList>

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace
{

// Qt's lines from while the platform starts, held until it is known whether it started.
QList<QByteArray> heldMessages;

// Without a window system Qt ends the program with an abort and a long account that speaks
// of reinstalling; the player is told in one line what is missing instead, with status 1.
// With no platform chosen, Qt tries Wayland first in a Wayland session (WAYLAND_DISPLAY, or
// XDG_SESSION_TYPE where that is unset), then X: where X has no display either, the session
// is the one the player meant.
void startUpMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtFatalMsg) {
        // Qt's own lines about the platform are dropped and the others held: if the
        // platform fails (after a Wayland connection that failed, say), the one line below
        // says it all.
        if (!QByteArray(context.category).startsWith("qt.qpa"))
            heldMessages << qFormatLogMessage(type, context, message).toLocal8Bit();
        return;
    }
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM").split(';').first().split(':').first();
    const QByteArray display = qgetenv("DISPLAY");
    const QByteArray waylandDisplay = qgetenv("WAYLAND_DISPLAY");
    const bool waylandSession = display.isEmpty() && (!waylandDisplay.isEmpty() ||
                                                      qgetenv("XDG_SESSION_TYPE") == "wayland");
    const bool wayland = platform.startsWith("wayland") || (platform.isEmpty() && waylandSession);
    if (wayland && waylandDisplay.isEmpty())
        std::fputs("tressac : aucun compositeur Wayland, la variable WAYLAND_DISPLAY n'est pas "
                   "définie.\n",
                   stderr);
    else if (wayland)
        std::fprintf(stderr,
                     "tressac : impossible de joindre le compositeur Wayland \"%s\" "
                     "(WAYLAND_DISPLAY).\n",
                     waylandDisplay.constData());
    else if (!platform.isEmpty() && platform != "xcb")
        std::fprintf(stderr,
                     "tressac : la plateforme graphique \"%s\" (QT_QPA_PLATFORM) n'a "
                     "pas pu démarrer.\n",
                     platform.constData());
    else if (display.isEmpty())
        std::fputs("tressac : aucun écran, la variable DISPLAY n'est pas définie.\n", stderr);
    else
        std::fprintf(stderr, "tressac : impossible d'ouvrir l'écran \"%s\" (DISPLAY).\n",
                     display.constData());
    std::_Exit(1);
}

} // namespace

int main(int argc, char *argv[])
{
    // The game takes no command line: Qt sees the program's name only, so no toolkit option
    // (style sheet, geometry, plugin path) can be slipped in. QT_QPA_PLATFORM still chooses
    // the platform.
    (void)argc;
    int qtArgc = 1;
    char *qtArgv[] = {argv[0], nullptr};
    qInstallMessageHandler(startUpMessage);
    QApplication app(qtArgc, qtArgv);
    qInstallMessageHandler(nullptr);
    for (const QByteArray &line : std::as_const(heldMessages))
        std::fprintf(stderr, "%s\n", line.constData());
    heldMessages.clear();
    QApplication::setApplicationName(QStringLiteral("tressac"));
    QApplication::setDesktopFileName(QStringLiteral("fr.lumparde.tressac"));
    QIcon icon(QStringLiteral(":/icon/tressac-16.png"));
    icon.addFile(QStringLiteral(":/icon/tressac-32.png"));
    QApplication::setWindowIcon(icon);

    Form1 window;
    window.show();
    return app.exec();
}
