#include "form1.h"
#include "platform.h"

#include <QApplication>
#include <QByteArray>
#include <QIcon>
#include <QList>
#include <QMutex>

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace
{

// Qt's lines from while the platform starts, held until it is known whether it started. Qt's
// accessibility bridge may log from a thread of its own.
QMutex heldMessagesLock;
QList<QByteArray> heldMessages;

// Without a window system Qt ends the program with an abort and a long account that speaks
// of reinstalling; the player is told in one line what is missing instead, with status 1.
void startUpMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtFatalMsg) {
        // Qt's own lines about the platform are dropped and the others held: if the
        // platform fails (after a Wayland connection that failed, say), the one line below
        // says it all.
        if (!QByteArray(context.category).startsWith("qt.qpa")) {
            const QMutexLocker locker(&heldMessagesLock);
            heldMessages << qFormatLogMessage(type, context, message).toLocal8Bit();
        }
        return;
    }
    std::fprintf(stderr, "%s\n", Platform::unreachableMessage().constData());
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
    Platform::dropQtNoise();
    {
        const QMutexLocker locker(&heldMessagesLock);
        for (const QByteArray &line : std::as_const(heldMessages))
            std::fprintf(stderr, "%s\n", line.constData());
        heldMessages.clear();
    }
    QApplication::setApplicationName(QStringLiteral("tressac"));
    QApplication::setDesktopFileName(QStringLiteral("fr.lumparde.tressac"));
    QIcon icon(QStringLiteral(":/icon/tressac-16.png"));
    icon.addFile(QStringLiteral(":/icon/tressac-32.png"));
    QApplication::setWindowIcon(icon);

    Form1 window;
    window.show();
    return app.exec();
}
