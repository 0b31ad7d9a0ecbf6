#include "form1.h"

#include <QApplication>
#include <QByteArray>
#include <QIcon>

#include <cstdio>
#include <cstdlib>

namespace
{

// Without a window system Qt ends the program with an abort and a long account that speaks
// of reinstalling; the player is told in one line what is missing instead, with status 1.
void startUpMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtFatalMsg) {
        // Qt's own lines about the platform precede its fatal message: the one line below
        // says it all.
        if (!QByteArray(context.category).startsWith("qt.qpa"))
            std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
        return;
    }
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM").split(':').first();
    const QByteArray display = qgetenv("DISPLAY");
    if (!platform.isEmpty() && platform != "xcb")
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
    QApplication::setApplicationName(QStringLiteral("tressac"));
    QApplication::setDesktopFileName(QStringLiteral("fr.lumparde.tressac"));
    QIcon icon(QStringLiteral(":/icon/tressac-16.png"));
    icon.addFile(QStringLiteral(":/icon/tressac-32.png"));
    QApplication::setWindowIcon(icon);

    Form1 window;
    window.show();
    return app.exec();
}
