#include "form1.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char *argv[])
{
    // The game takes no command line: Qt sees the program's name only, so no toolkit option
    // (style sheet, geometry, plugin path) can be slipped in. QT_QPA_PLATFORM still chooses
    // the platform.
    (void)argc;
    int qtArgc = 1;
    char *qtArgv[] = {argv[0], nullptr};
    QApplication app(qtArgc, qtArgv);
    QApplication::setApplicationName(QStringLiteral("tressac"));
    QApplication::setDesktopFileName(QStringLiteral("fr.lumparde.tressac"));
    QIcon icon(QStringLiteral(":/icon/tressac-16.png"));
    icon.addFile(QStringLiteral(":/icon/tressac-32.png"));
    QApplication::setWindowIcon(icon);

    Form1 window;
    window.show();
    return app.exec();
}
