#include "platform.h"

#include <QMessageLogger>
#include <QStringList>
#include <QTest>

namespace
{

// What the message handler behind the program's own is handed.
QStringList passedOn;

void record(QtMsgType, const QMessageLogContext &, const QString &message)
{
    passedOn << message;
}

} // namespace

// The platform's own chatter the program keeps off the player's terminal, through the handler
// the program installs, with the one that was in use behind it.
class TestPlatform : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void qtNoise_data();
    void qtNoise();

private:
    QtMessageHandler m_testLog = nullptr;
};

void TestPlatform::initTestCase()
{
    m_testLog = qInstallMessageHandler(record);
    // Put in front once: done again, it still hands the lines on to the recorder, not to
    // itself.
    Platform::dropQtNoise();
    Platform::dropQtNoise();
}

void TestPlatform::cleanupTestCase()
{
    qInstallMessageHandler(m_testLog);
}

void TestPlatform::qtNoise_data()
{
    QTest::addColumn<QtMsgType>("type");
    QTest::addColumn<QByteArray>("category");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("dropped");

    const QByteArray textInput = "qt.qpa.wayland.textinput";
    const QString leave =
        QStringLiteral("virtual void QtWaylandClient::QWaylandTextInputv3::zwp_text_input_v3_leave"
                       "(wl_surface*) Got leave event for surface %1 %2 surface %3");
    const QString stale = leave.arg("0x0", "focused", "0x5ddca46fd770");

    QTest::newRow("leave of a surface Qt destroyed") << QtWarningMsg << textInput << stale << true;
    QTest::newRow("the same, as newer Qt words it")
        << QtWarningMsg << textInput << leave.arg("0x0", "with focusing", "0x563592b19160") << true;
    QTest::newRow("leave of another live surface")
        << QtWarningMsg << textInput << leave.arg("0x5ddca41218d0", "focused", "0x5ddca46fd770")
        << false;
    QTest::newRow("leave with no surface entered")
        << QtWarningMsg << textInput << leave.arg("0x5ddca41218d0", "focused", "0x0") << false;
    QTest::newRow("leave line with more after it")
        << QtWarningMsg << textInput << stale + QStringLiteral(" and 0x1") << false;
    QTest::newRow("other text-input warning")
        << QtWarningMsg << textInput
        << QStringLiteral(
               "virtual void QtWaylandClient::QWaylandTextInputv3::zwp_text_input_v3_done"
               "(uint32_t) 5 Surface is not enabled yet")
        << false;
    QTest::newRow("leave line as a critical") << QtCriticalMsg << textInput << stale << false;
    QTest::newRow("leave line as a debug") << QtDebugMsg << textInput << stale << false;
    QTest::newRow("leave line in Wayland's category")
        << QtWarningMsg << QByteArray("qt.qpa.wayland") << stale << false;
    QTest::newRow("leave line in X11's category")
        << QtWarningMsg << QByteArray("qt.qpa.xcb") << stale << false;
    QTest::newRow("accessibility bridge")
        << QtWarningMsg << QByteArray("qt.accessibility.atspi")
        << QStringLiteral("Could not find accessible on path: \"/org/a11y/atspi/accessible/1\"")
        << false;
    QTest::newRow("the program's own")
        << QtWarningMsg << QByteArray("default") << QStringLiteral("Form1: plain warning") << false;
}

void TestPlatform::qtNoise()
{
    QFETCH(QtMsgType, type);
    QFETCH(QByteArray, category);
    QFETCH(QString, message);
    QFETCH(bool, dropped);

    passedOn.clear();
    const QMessageLogger logger(__FILE__, __LINE__, Q_FUNC_INFO, category.constData());
    const QByteArray text = message.toUtf8();
    switch (type) {
    case QtDebugMsg:
        logger.debug("%s", text.constData());
        break;
    case QtWarningMsg:
        logger.warning("%s", text.constData());
        break;
    case QtCriticalMsg:
        logger.critical("%s", text.constData());
        break;
    default:
        QFAIL("no row logs that type");
    }
    QCOMPARE(passedOn, dropped ? QStringList() : QStringList{message});
}

QTEST_GUILESS_MAIN(TestPlatform)
#include "tst_platform.moc"
