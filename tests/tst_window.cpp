#include "boxcloser.h"
#include "testform.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QtEndian>

// Keys go in where a person's keys do: through the active window, shortcuts first.
static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(QApplication::activeWindow()->windowHandle(), key, modifiers);
}

// A system font file with its family renamed, so the test can give the machine a face it
// lacks. Only the family names (ids 1 and 16) change; the font machinery does not check sums.
static QByteArray renamedFont(const QString &path, const QString &family)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray font = file.readAll();
    // Every offset and length comes from the file: one reaching past its end makes the file
    // unusable, and nothing is read beyond the buffer.
    bool inside = true;
    const auto fits = [&font, &inside](qsizetype at, qsizetype size) {
        inside = inside && at >= 0 && size >= 0 && size <= font.size() && at <= font.size() - size;
        return inside;
    };
    const auto u16 = [&font, &fits](qsizetype at) -> quint16 {
        return fits(at, 2) ? qFromBigEndian<quint16>(font.constData() + at) : 0;
    };
    const auto u32 = [&font, &fits](qsizetype at) -> quint32 {
        return fits(at, 4) ? qFromBigEndian<quint32>(font.constData() + at) : 0;
    };
    const auto unusable = [&path]() {
        qWarning("%s: an offset or a length past the end of the file", qPrintable(path));
        return QByteArray();
    };
    qsizetype record = -1;
    const int tables = u16(4);
    for (int n = 0; n < tables && fits(12 + 16 * n, 16); ++n)
        if (font.mid(12 + 16 * n, 4) == "name")
            record = 12 + 16 * n;
    if (!inside)
        return unusable();
    if (record < 0)
        return {};
    const qsizetype table = u32(record + 8);
    if (u16(table) != 0)
        return inside ? QByteArray() : unusable();
    const int count = u16(table + 2);
    const qsizetype strings = table + u16(table + 4);

    QByteArray records;
    QByteArray texts;
    for (int n = 0; n < count && inside; ++n) {
        const qsizetype at = table + 6 + 12 * n;
        const int platform = u16(at);
        const int id = u16(at + 6);
        const qsizetype length = u16(at + 8);
        const qsizetype offset = strings + u16(at + 10);
        if (!fits(offset, length))
            break;
        QByteArray text = font.mid(offset, length);
        if (id == 1 || id == 16) {
            text = platform == 1 ? family.toLatin1() : QByteArray();
            if (platform != 1)
                for (const QChar c : family)
                    text += char(c.unicode() >> 8), text += char(c.unicode() & 0xff);
        }
        QByteArray entry = font.mid(at, 8);
        entry.resize(12);
        qToBigEndian<quint16>(quint16(text.size()), entry.data() + 8);
        qToBigEndian<quint16>(quint16(texts.size()), entry.data() + 10);
        records += entry;
        texts += text;
    }
    if (!inside)
        return unusable();
    QByteArray name(6, '\0');
    qToBigEndian<quint16>(quint16(count), name.data() + 2);
    qToBigEndian<quint16>(quint16(6 + records.size()), name.data() + 4);
    name += records + texts;

    while (font.size() % 4)
        font += '\0';
    qToBigEndian<quint32>(quint32(font.size()), font.data() + record + 8);
    qToBigEndian<quint32>(quint32(name.size()), font.data() + record + 12);
    return font + name;
}

class TestWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void startUp();
    void controls_data();
    void controls();
    void textsShowWhole_data();
    void textsShowWhole();
    void labelFaces_data();
    void labelFaces();
    void keyboard();
    void menu();
    void quitAnswered_data();
    void quitAnswered();
    void quitEndsTheProgram();
    void declinedQuitKeepsTheFocus_data();
    void declinedQuitKeepsTheFocus();
    void closeAsksNothing();
    void resizeMovesNothing();
};

void TestWindow::startUp()
{
    TestForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.windowTitle(), QStringLiteral("Tressac, par Ormelin"));
    QCOMPARE(form.centralWidget()->size(), QSize(604, 419));
    QCOMPARE(form.centralWidget()->y(), form.menuBar()->height());
    QCOMPARE(form.PlayerScore, std::int16_t(0));
    QCOMPARE(form.OrdiScore, std::int16_t(0));
    for (int place = 1; place <= 10; ++place)
        QCOMPARE(form.placePicture(place), Form1::LoadPicture(CardPictures::Back));
    QCOMPARE(form.buttons(), (QList<bool>{false, true, false}));
    QCOMPARE(QApplication::focusWidget(), form.buttonWidget(Form1::Command2));
}

// A control of the window by its name.
static QWidget *control(const Form1 &form, const QString &name)
{
    if (name.startsWith(QLatin1String("Command")))
        return form.buttonWidget(Form1::Button(name.mid(7).toInt() - 1));
    if (name == QLatin1String("Label1(0)"))
        return form.labelWidget(Form1::Label1(0));
    if (name == QLatin1String("Label1(23)"))
        return form.labelWidget(Form1::Label1(23));
    if (name == QLatin1String("Label2"))
        return form.labelWidget(Form1::Label2);
    return form.placeWidget(name.mid(7).chopped(1).toInt());
}

void TestWindow::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");

    QTest::newRow("Command1") << QStringLiteral("Command1") << QRect(456, 304, 121, 41)
                              << QStringLiteral("&Voir carte suivante");
    QTest::newRow("Command2") << QStringLiteral("Command2") << QRect(16, 360, 121, 41)
                              << QStringLiteral("&Nouvelle donne");
    QTest::newRow("Command3") << QStringLiteral("Command3") << QRect(456, 368, 121, 41)
                              << QStringLiteral("&Terminé");
    QTest::newRow("Label1(0)") << QStringLiteral("Label1(0)") << QRect(32, 72, 75, 35) << QString();
    QTest::newRow("Label1(23)") << QStringLiteral("Label1(23)") << QRect(32, 192, 75, 27)
                                << QString();
    QTest::newRow("Label2") << QStringLiteral("Label2") << QRect(168, 328, 241, 33)
                            << QStringLiteral("Joueur   0 - 0   Ordinateur");
    for (int place = 1; place <= 10; ++place)
        QTest::addRow("Image1(%d)", place)
            << QStringLiteral("Image1(%1)").arg(place)
            << QRect(120 + 96 * ((place - 1) % 5), place <= 5 ? 40 : 160, 73, 97) << QString();
}

void TestWindow::controls()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);

    TestForm form;
    QWidget *widget = control(form, name);
    QCOMPARE(widget->geometry(), geometry);
    if (auto *button = qobject_cast<QPushButton *>(widget)) {
        QCOMPARE(button->text(), text);
        QVERIFY(!button->isDefault());
        QVERIFY(!button->autoDefault());
    } else {
        auto *label = qobject_cast<QLabel *>(widget);
        QVERIFY(label);
        QCOMPARE(widget->focusPolicy(), Qt::NoFocus);
        if (!label->pixmap().isNull())
            return;
        QCOMPARE(label->text(), text);
        QCOMPARE(label->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    }
}

void TestWindow::textsShowWhole_data()
{
    QTest::addColumn<QFont>("desktopFont");
    QTest::addColumn<bool>("fits");
    // Qt's own default, and faces as wide as GNOME's and KDE's at their sizes and beyond.
    QTest::newRow("plain default") << QApplication::font() << true;
    QTest::newRow("wide, 11 pt") << QFont(QStringLiteral("DejaVu Sans"), 11) << false;
    QTest::newRow("wide, 10 pt") << QFont(QStringLiteral("DejaVu Sans"), 10) << false;
    QTest::newRow("wide, 14 pt") << QFont(QStringLiteral("DejaVu Sans"), 14) << false;
}

// Whatever the desktop's font, every control's text shows whole in its fixed place, with the
// underline of its access key: a button whose text would not fit takes a smaller size of the
// same face, and only then.
void TestWindow::textsShowWhole()
{
    QFETCH(QFont, desktopFont);
    QFETCH(bool, fits);

    const QFont before = QApplication::font();
    QApplication::setFont(desktopFont);
    const auto restore = qScopeGuard([&] { QApplication::setFont(before); });
    TestForm form;
    for (auto id : {Form1::Command1, Form1::Command2, Form1::Command3}) {
        const QPushButton *button = form.buttonWidget(id);
        const QFont font = button->font();
        // Where the style draws the text: inside the frame and the margins.
        QStyleOptionButton option;
        option.initFrom(button);
        const int room =
            button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).width();
        const int needed = QFontMetrics(font).size(Qt::TextShowMnemonic, button->text()).width();
        QVERIFY2(needed <= room, qPrintable(QStringLiteral("%1: %2 px of text in %3")
                                                .arg(button->text())
                                                .arg(needed)
                                                .arg(room)));
        QCOMPARE(button->geometry().size(), QSize(121, 41));
        QCOMPARE(font.family(), desktopFont.family());
        const int desktopWidth =
            QFontMetrics(desktopFont).size(Qt::TextShowMnemonic, button->text()).width();
        if (desktopWidth <= room)
            QCOMPARE(font.pointSizeF(), desktopFont.pointSizeF());
        else
            QVERIFY2(!fits, qPrintable(button->text() + QStringLiteral(" wider than its button")));
    }
    for (auto id : {Form1::Label1(0), Form1::Label1(23), Form1::Label2}) {
        const QLabel *label = form.labelWidget(id);
        const QString widest =
            id == Form1::Label2 ? Form1::scoreLine(99, 99) : Form1::totalCaption(30);
        QVERIFY2(QFontMetrics(label->font()).horizontalAdvance(widest) <= label->width(),
                 qPrintable(widest));
    }
}

// The labels ask for their size and weight, upright, wherever they run; they show "MS Sans
// Serif" where the machine has it and Liberation Sans where it does not, and ask for no face
// the machine lacks.
void TestWindow::labelFaces_data()
{
    QTest::addColumn<bool>("msSansSerif");
    QTest::addColumn<QString>("face");
    QTest::newRow("MS Sans Serif missing") << false << QStringLiteral("Liberation Sans");
    QTest::newRow("MS Sans Serif installed") << true << QStringLiteral("MS Sans Serif");
}

void TestWindow::labelFaces()
{
    QFETCH(bool, msSansSerif);
    QFETCH(QString, face);
    const bool liberation = QFontDatabase::families().contains(QStringLiteral("Liberation Sans"));
    if (msSansSerif && !liberation)
        QSKIP("no Liberation Sans to make the fixture face from");
    QVERIFY(!QFontDatabase::families().contains(QStringLiteral("MS Sans Serif")));

    QList<int> fixtures;
    if (msSansSerif) {
        const QString dir = QStringLiteral("/usr/share/fonts/truetype/liberation/");
        for (const char *file : {"LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf"}) {
            const QByteArray font =
                renamedFont(dir + QLatin1String(file), QStringLiteral("MS Sans Serif"));
            if (font.isEmpty())
                QSKIP("no Liberation Sans file to make the fixture face from");
            fixtures << QFontDatabase::addApplicationFontFromData(font);
            QCOMPARE(QFontDatabase::applicationFontFamilies(fixtures.last()),
                     QStringList{QStringLiteral("MS Sans Serif")});
        }
    }
    {
        TestForm form;
        const struct {
            Form1::Label label;
            qreal pointSize;
            QFont::Weight weight;
        } labels[] = {{Form1::Label1(0), 8.25, QFont::Bold},
                      {Form1::Label1(23), 8.25, QFont::Bold},
                      {Form1::Label2, 13.5, QFont::Normal}};
        for (const auto &expected : labels) {
            const QFont font = form.labelWidget(expected.label)->font();
            QCOMPARE(font.pointSizeF(), expected.pointSize);
            QCOMPARE(font.weight(), expected.weight);
            QVERIFY(!font.italic());
            if (!liberation)
                continue;
            QCOMPARE(font.families(), QStringList{face});
            const QFontInfo shown(font);
            QCOMPARE(shown.family(), face);
            QCOMPARE(shown.pointSizeF(), expected.pointSize);
            QCOMPARE(shown.weight(), int(expected.weight));
            QVERIFY(!shown.italic());
        }
    }
    for (int id : fixtures)
        QFontDatabase::removeApplicationFont(id);
    if (!liberation)
        QSKIP("Liberation Sans is not installed: the sizes checked, not the faces");
}

// Access keys press a button only while it is enabled; Tab moves among the enabled buttons
// in the order Command1, Command2, Command3.
void TestWindow::keyboard()
{
    TestForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));

    form.script(clubsFromFive);
    // An access key animates its button's click, which lands a moment later.
    press(Qt::Key_V, Qt::AltModifier);
    press(Qt::Key_T, Qt::AltModifier);
    press(Qt::Key_N, Qt::AltModifier);
    QTRY_COMPARE(form.buttons(), (QList<bool>{true, false, true}));
    // By now a click from the disabled buttons' keys would have landed too.
    QCOMPARE(int(form.PlayerShown), 2);
    QVERIFY(form.boxes.isEmpty());
    press(Qt::Key_V, Qt::AltModifier);
    QTRY_COMPARE(int(form.PlayerShown), 3);

    form.buttonWidget(Form1::Command1)->setFocus();
    press(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form.buttonWidget(Form1::Command3));
    press(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form.buttonWidget(Form1::Command1));

    press(Qt::Key_T, Qt::AltModifier);
    QTRY_COMPARE(form.boxes.size(), 1);
    QCOMPARE(form.buttons(), (QList<bool>{false, true, false}));
    // The space bar presses the focused button: only Command2 is left to take the focus.
    QCOMPARE(QApplication::focusWidget(), form.buttonWidget(Form1::Command2));
    press(Qt::Key_Space);
    QCOMPARE(form.buttons(), (QList<bool>{true, false, true}));
}

void TestWindow::menu()
{
    TestForm form;
    const QList<QAction *> bar = form.menuBar()->actions();
    QCOMPARE(bar.size(), 1);
    QCOMPARE(bar[0]->text(), QStringLiteral("&Fichier"));
    const QList<QAction *> items = bar[0]->menu()->actions();
    QCOMPARE(items.size(), 3);
    QCOMPARE(items[0]->text(), QStringLiteral("&Nouvelle Partie"));
    QVERIFY(items[1]->isSeparator());
    QCOMPARE(items[2]->text(), QStringLiteral("&Quitter"));
    for (QAction *item : items) {
        QVERIFY(item->shortcut().isEmpty());
        QVERIFY(!item->isCheckable());
    }

    // Alt+F opens the menu, then N starts a new game.
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.AddPoint(QStringLiteral("ordi"));
    form.deal({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    press(Qt::Key_F, Qt::AltModifier);
    QTRY_VERIFY(QApplication::activePopupWidget());
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_N);
    QCOMPARE(form.text(Form1::Label2), QStringLiteral("Joueur   0 - 0   Ordinateur"));
    QCOMPARE(form.buttons(), (QList<bool>{false, true, false}));
}

void TestWindow::quitAnswered_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("ends");
    QTest::newRow("Enter is No") << QStringLiteral("Return") << 0;
    QTest::newRow("Alt+N") << QStringLiteral("Alt+N") << 0;
    QTest::newRow("Alt+O") << QStringLiteral("Alt+O") << 1;
}

// "Quitter" asks first; No leaves the deal in progress exactly as it was.
void TestWindow::quitAnswered()
{
    QFETCH(QString, key);
    QFETCH(int, ends);

    TestForm form;
    form.realBoxes = true;
    form.show();
    form.deal({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    form.Command1_Click();
    const QString total = form.text(Form1::Label1(23));

    BoxCloser closer([&](QMessageBox *box) { answerBox(box, key); });
    form.quitAction()->trigger();
    QVERIFY2(closer.done(), closer.failure());

    QCOMPARE(form.boxes.size(), 1);
    QCOMPARE(form.boxes[0].prompt, QStringLiteral("Tu veux vraiment quitter ?"));
    QCOMPARE(form.boxes[0].title, QStringLiteral("Sale battard !"));
    QCOMPARE(form.boxes[0].style, 292);
    QCOMPARE(form.ends, ends);
    QCOMPARE(form.text(Form1::Label1(23)), total);
    QCOMPARE(int(form.PlayerShown), 3);
    QCOMPARE(form.buttons(), (QList<bool>{true, false, true}));
}

// Yes leaves the application's event loop at once, with status 0. The loop is the
// application's own, as the program runs it: once the application is told to exit, every loop
// started later returns at once until the application's loop has ended.
void TestWindow::quitEndsTheProgram()
{
    Form1 form;
    form.show();
    BoxCloser closer([](QMessageBox *box) { answerBox(box, QStringLiteral("Alt+O")); });
    QTimer::singleShot(0, &form, [&] { form.mnuquit_Click(); });
    bool gaveUp = false;
    QTimer::singleShot(waitBound, &form, [&] {
        gaveUp = true;
        QCoreApplication::exit(1);
    });
    const int status = QApplication::exec();
    QVERIFY2(closer.done(), closer.failure());
    QVERIFY2(!gaveUp, "the program to end after Oui");
    QCOMPARE(status, 0);
}

void TestWindow::declinedQuitKeepsTheFocus_data()
{
    QTest::addColumn<bool>("inDeal");
    QTest::addColumn<int>("focused");
    QTest::addColumn<QString>("inBox"); // keys that move the focus in the box first
    QTest::addColumn<QString>("answer");

    const QString noMove;
    const QString toOui = QStringLiteral("Tab");
    const std::pair<QString, QString> answers[] = {
        {noMove, QStringLiteral("Alt+N")},  {noMove, QStringLiteral("Escape")},
        {noMove, QStringLiteral("Return")}, {noMove, QStringLiteral("click &Non")},
        {toOui, QStringLiteral("Alt+N")},   {toOui, QStringLiteral("Escape")}};
    for (const auto &[inBox, answer] : answers) {
        const QString how =
            inBox.isEmpty() ? answer : QStringLiteral("%1 to Oui, %2").arg(inBox, answer);
        QTest::addRow("in a deal, on Voir carte suivante, %s", qPrintable(how))
            << true << int(Form1::Command1) << inBox << answer;
        QTest::addRow("in a deal, on Terminé, %s", qPrintable(how))
            << true << int(Form1::Command3) << inBox << answer;
        QTest::addRow("between deals, on Nouvelle donne, %s", qPrintable(how))
            << false << int(Form1::Command2) << inBox << answer;
    }
}

// Asked to quit by Alt+F, Q and answered No in any way, wherever the focus was in the box
// then, the window gives the focus back to
// the button that had it, and to it alone: the player's next Space acts where it did before,
// and a screen reader hears only that button.
void TestWindow::declinedQuitKeepsTheFocus()
{
    QFETCH(bool, inDeal);
    QFETCH(int, focused);
    QFETCH(QString, inBox);
    QFETCH(QString, answer);

    TestForm form;
    form.realBoxes = true;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    if (inDeal)
        form.deal({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    QPushButton *button = form.buttonWidget(Form1::Button(focused));
    button->setFocus(Qt::TabFocusReason);
    const QList<bool> buttons = form.buttons();

    QWidgetList focusAfterAnswer;
    bool answered = false;
    const QMetaObject::Connection follow =
        connect(qApp, &QApplication::focusChanged, this, [&](QWidget *, QWidget *now) {
            if (answered)
                focusAfterAnswer << now;
        });
    const auto cleanUp = qScopeGuard([&] { disconnect(follow); });
    QString focusInBox;
    BoxCloser closer([&](QMessageBox *box) {
        if (!inBox.isEmpty()) {
            answerBox(box, inBox);
            const auto *button = qobject_cast<QAbstractButton *>(QApplication::focusWidget());
            focusInBox = button ? button->text() : QString();
        }
        answered = true;
        answerBox(box, answer);
    });
    press(Qt::Key_F, Qt::AltModifier);
    press(Qt::Key_Q);
    QVERIFY2(closer.done(), closer.failure());

    QCOMPARE(form.boxes.size(), 1);
    if (!inBox.isEmpty())
        QCOMPARE(focusInBox, QStringLiteral("&Oui"));
    QCOMPARE(form.ends, 0);
    QCOMPARE(form.buttons(), buttons);
    QCOMPARE(QApplication::focusWidget(), button);
    QCOMPARE(focusAfterAnswer, QWidgetList{button});
}

// The window's close box ends the game without a question, in a deal too.
void TestWindow::closeAsksNothing()
{
    TestForm form;
    form.realBoxes = true;
    form.show();
    form.deal({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    BoxCloser closer([](QMessageBox *box) { box->reject(); });
    QVERIFY(form.close());
    QVERIFY2(!closer.cameUp(), "the close asked");
    QVERIFY(form.boxes.isEmpty());
}

void TestWindow::resizeMovesNothing()
{
    TestForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QList<QRect> before;
    const QList<QWidget *> children = form.centralWidget()->findChildren<QWidget *>();
    for (QWidget *child : children)
        before << child->geometry();
    form.resize(900, 700);
    QTRY_COMPARE(form.size(), QSize(900, 700));
    for (int i = 0; i < children.size(); ++i)
        QCOMPARE(children[i]->geometry(), before[i]);
    form.resize(300, 200);
    QTRY_COMPARE(form.size(), QSize(300, 200));
    for (int i = 0; i < children.size(); ++i)
        QCOMPARE(children[i]->geometry(), before[i]);
}

// No test leaves a window behind.
void TestWindow::cleanup()
{
    QTRY_VERIFY2(QApplication::topLevelWidgets().isEmpty(), "a window was left");
}

// Any warning fails the test that caused it.
void TestWindow::init()
{
    failOnEveryWarning();
}

QTEST_MAIN(TestWindow)
#include "tst_window.moc"
