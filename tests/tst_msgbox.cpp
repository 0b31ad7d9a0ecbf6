#include "boxcloser.h"
#include "keyinput.h"
#include "testform.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <optional>
#include <utility>

namespace
{

// Input that reaches the box's window once it is up: keys from the window system, or the left
// mouse button let go over the first button. Alt+key goes through the access keys.
void giveToBox(QMessageBox *box, const Input &input)
{
    QWindow *window = box->window()->windowHandle();
    if (input.type == QEvent::MouseButtonRelease) {
        const QAbstractButton *button = box->buttons().first();
        QTest::mouseRelease(window, Qt::LeftButton, {},
                            button->mapTo(box->window(), button->rect().center()));
    } else {
        give(window, input);
    }
}

using Clock = std::chrono::steady_clock;

// When each box came up, as a screen reader hears it: Qt alerts it as the box is shown.
QAccessible::UpdateHandler recordingBefore = nullptr;
QList<Clock::time_point> alerts;

void recordAlerts(QAccessibleEvent *event)
{
    if (event->type() == QAccessible::Alert && qobject_cast<QMessageBox *>(event->object()))
        alerts.append(Clock::now());
    if (recordingBefore)
        recordingBefore(event);
}

// The window, with the time of the last news it told a screen reader and of the end of its
// last pause.
class NewsClockForm : public TestForm
{
public:
    std::optional<Clock::time_point> lastNews;
    std::optional<Clock::time_point> lastPauseEnded;

    void tell(const QString &news) override
    {
        TestForm::tell(news);
        lastNews = Clock::now();
    }
    void Pause() override
    {
        TestForm::Pause();
        lastPauseEnded = Clock::now();
    }
};

// When the first box came up.
class BoxShown : public QObject
{
public:
    BoxShown() { qApp->installEventFilter(this); }
    std::optional<Clock::time_point> at;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && !at && qobject_cast<QMessageBox *>(watched))
            at = Clock::now();
        return false;
    }
};

} // namespace

// The box speaks the Windows numbering: 0 OK or 4 Yes/No, plus 32 or 48 for the icon, plus
// 256 for the second button as the default; the result is 1, 6 or 7.
class TestMsgBox : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void styles_data();
    void styles();
    void freshInput_data();
    void freshInput();
    void drawnInTheWindow_data();
    void drawnInTheWindow();
    void restOfTheWindowTakesNone_data();
    void restOfTheWindowTakesNone();
    void closeWithTheBoxUp();
    void alertAfterTheNews();
    void boxWithoutNewsComesAtOnce_data();
    void boxWithoutNewsComesAtOnce();
};

void TestMsgBox::styles_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QString>("defaultButton");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("result");

    const QStringList ok{QStringLiteral("OK")};
    const QStringList yesNo{QStringLiteral("&Oui"), QStringLiteral("&Non")};
    const QString oui = QStringLiteral("&Oui");
    const QString non = QStringLiteral("&Non");
    const QString enter = QStringLiteral("Return");
    const QString escape = QStringLiteral("Escape");

    QTest::newRow("48, Enter") << 48 << int(QMessageBox::Warning) << ok << ok[0] << enter << 1;
    QTest::newRow("0, Escape") << 0 << int(QMessageBox::NoIcon) << ok << ok[0] << escape << 1;
    QTest::newRow("292, Enter is No")
        << 292 << int(QMessageBox::Question) << yesNo << non << enter << 7;
    QTest::newRow("292, Escape") << 292 << int(QMessageBox::Question) << yesNo << non << escape
                                 << 7;
    QTest::newRow("292, Alt+O") << 292 << int(QMessageBox::Question) << yesNo << non
                                << QStringLiteral("Alt+O") << 6;
    QTest::newRow("292, Alt+N") << 292 << int(QMessageBox::Question) << yesNo << non
                                << QStringLiteral("Alt+N") << 7;
    QTest::newRow("36, Enter is Yes")
        << 36 << int(QMessageBox::Question) << yesNo << oui << enter << 6;
    QTest::newRow("4, Enter is Yes") << 4 << int(QMessageBox::NoIcon) << yesNo << oui << enter << 6;
}

void TestMsgBox::styles()
{
    QFETCH(int, style);
    QFETCH(int, icon);
    QFETCH(QStringList, buttons);
    QFETCH(QString, defaultButton);
    QFETCH(QString, key);
    QFETCH(int, result);

    Form1 form;
    form.show();
    QString title, prompt, shownDefault, readName, readDescription;
    QStringList labels;
    bool promptRelated = false;
    QStringList shownButtons;
    int shownIcon = -1;
    const QWidget *window = nullptr;
    BoxCloser closer([&](QMessageBox *box) {
        // Drawn in the game's window, whose input the game's filter sees.
        window = box->window();
        title = box->windowTitle();
        prompt = box->text();
        // A reader reads the title and prompt with each button, and the box has none of its
        // own to read again; nor is the prompt shown a text of the box's own, as it labels.
        QAccessibleInterface *read = QAccessible::queryAccessibleInterface(box);
        readName = read->text(QAccessible::Name);
        readDescription = read->text(QAccessible::Description);
        auto *promptLabel = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        promptRelated = promptLabel && !QAccessible::queryAccessibleInterface(promptLabel)
                                            ->relations(QAccessible::Labelled)
                                            .isEmpty();
        shownIcon = box->icon();
        for (QAbstractButton *button : box->buttons()) {
            shownButtons << button->text();
            labels << labelRead(button);
        }
        if (box->defaultButton())
            shownDefault = box->defaultButton()->text();
        answerBox(box, key);
    });

    const int given = form.MsgBox(QStringLiteral("Egalité !"), style, QStringLiteral("Ouf !"));
    QVERIFY2(closer.done(), closer.failure());
    QCOMPARE(given, result);
    QCOMPARE(title, QStringLiteral("Ouf !"));
    QCOMPARE(prompt, QStringLiteral("Egalité !"));
    QCOMPARE(readName, QString());
    QCOMPARE(readDescription, QString());
    QVERIFY(promptRelated);
    QCOMPARE(labels, QStringList(buttons.size(), QStringLiteral("Ouf ! Egalité !")));
    QCOMPARE(shownIcon, icon);
    QCOMPARE(shownButtons, buttons);
    QCOMPARE(shownDefault, defaultButton);
    QCOMPARE(window, &form);
}

void TestMsgBox::freshInput_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<QList<Input>>("before");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("result");
    QTest::addColumn<ReaderCopies>("reader");

    constexpr auto press = QEvent::KeyPress;
    constexpr auto release = QEvent::KeyRelease;
    constexpr auto mouseRelease = QEvent::MouseButtonRelease;
    constexpr quint64 t = farTime;
    const int altO = QKeyCombination(Qt::AltModifier, Qt::Key_O).toCombined();

    QTest::newRow("Return repeating") << 48 << QList<Input>{{press, Qt::Key_Return, t, true}}
                                      << QStringLiteral("Return") << 1 << ReaderCopies::None;
    QTest::newRow("Return repeating, seen as a release and a press")
        << 48
        << QList<Input>{{release, Qt::Key_Return, t, false}, {press, Qt::Key_Return, t, false}}
        << QStringLiteral("Return") << 1 << ReaderCopies::None;
    QTest::newRow("Escape repeating") << 48 << QList<Input>{{press, Qt::Key_Escape, t, true}}
                                      << QStringLiteral("Escape") << 1 << ReaderCopies::None;
    QTest::newRow("space repeating, then let go")
        << 48
        << QList<Input>{{press, Qt::Key_Space, t, true},
                        {release, Qt::Key_Space, t, true},
                        {release, Qt::Key_Space, t + 40, false}}
        << QStringLiteral("space") << 1 << ReaderCopies::None;
    QTest::newRow("space repeating, seen as a release and a press, then let go")
        << 48
        << QList<Input>{{release, Qt::Key_Space, t, false},
                        {press, Qt::Key_Space, t, false},
                        {release, Qt::Key_Space, t + 40, false}}
        << QStringLiteral("space") << 1 << ReaderCopies::None;
    QTest::newRow("mouse button pressed before")
        << 48 << QList<Input>{{mouseRelease, 0, t}} << QStringLiteral("click OK") << 1
        << ReaderCopies::None;
    QTest::newRow("quit, Return repeating") << 292 << QList<Input>{{press, Qt::Key_Return, t, true}}
                                            << QStringLiteral("Return") << 7 << ReaderCopies::None;
    QTest::newRow("quit, Alt+O repeating") << 292 << QList<Input>{{press, altO, t, true}}
                                           << QStringLiteral("Alt+O") << 6 << ReaderCopies::None;
    QTest::newRow("quit, mouse button pressed before")
        << 292 << QList<Input>{{mouseRelease, 0, t}} << QStringLiteral("click &Oui") << 6
        << ReaderCopies::None;

    // A screen reader's listener, there before the window, sees each key event the window's
    // filter lets through and has Qt deliver it again as a copy, which alone reaches the box:
    // Space, which clicks on its release, still answers. A reader that connects once the game
    // is running has its listener see each key event first, and the window's filter sees only
    // the copies, which carry Qt's repeat flag but no time stamp.
    const std::pair<ReaderCopies, const char *> listeners[] = {
        {ReaderCopies::AfterTheWindow, "with a screen reader"},
        {ReaderCopies::First, "with a screen reader come after the game"}};
    for (const auto &[listener, with] : listeners) {
        QTest::addRow("space, %s", with)
            << 48 << QList<Input>{} << QStringLiteral("space") << 1 << listener;
        QTest::addRow("space repeating, then let go, %s", with)
            << 48
            << QList<Input>{{press, Qt::Key_Space, t, true},
                            {release, Qt::Key_Space, t, true},
                            {release, Qt::Key_Space, t + 40, false}}
            << QStringLiteral("space") << 1 << listener;
        QTest::addRow("quit, space on No, %s", with)
            << 292 << QList<Input>{{press, Qt::Key_Return, t, true}} << QStringLiteral("space") << 7
            << listener;
        QTest::addRow("quit, Return repeating, %s", with)
            << 292 << QList<Input>{{press, Qt::Key_Return, t, true}} << QStringLiteral("Return")
            << 7 << listener;
    }
}

// A box is answered only by what is done after it came up: whatever a key held from before,
// or a mouse button pressed before, sends it leaves the box up; the next deliberate action
// answers it at once.
void TestMsgBox::freshInput()
{
    QFETCH(int, style);
    QFETCH(QList<Input>, before);
    QFETCH(QString, answer);
    QFETCH(int, result);
    QFETCH(ReaderCopies, reader);

    std::optional<ReaderKeyListener> listener;
    if (reader == ReaderCopies::AfterTheWindow)
        listener.emplace();
    Form1 form;
    if (reader == ReaderCopies::First)
        listener.emplace();
    form.show();
    bool stillUp = false;
    bool answered = false;
    BoxCloser closer([&](QMessageBox *box) {
        for (const Input &input : before)
            giveToBox(box, input);
        // An access key presses its button down and clicks it a moment later.
        const QList<QAbstractButton *> buttons = box->buttons();
        stillUp = box->isVisible() && std::none_of(buttons.begin(), buttons.end(),
                                                   [](auto *button) { return button->isDown(); });
        if (!stillUp)
            return;
        answerBox(box, answer);
        // The copies a reader has delivered again, then the box is gone, or its button on
        // the way to its click.
        QCoreApplication::sendPostedEvents();
        answered = !box->isVisible() ||
                   std::any_of(buttons.begin(), buttons.end(), [](auto *b) { return b->isDown(); });
        if (!answered)
            box->reject();
    });

    const int given = form.MsgBox(QStringLiteral("Egalité !"), style, QStringLiteral("Ouf !"));
    QVERIFY2(closer.done(), closer.failure());
    QVERIFY(stillUp);
    QVERIFY2(answered, "the fresh answer left the box up");
    QCOMPARE(given, result);
}

void TestMsgBox::drawnInTheWindow_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<int>("pointSize"); // of the application's font; 0 keeps the platform's
    QTest::addColumn<bool>("whole");    // the box no taller than the band
    const QString outcome = QStringLiteral("l'ordi gagne !");
    const QString quit = QStringLiteral("Tu veux vraiment quitter ?");
    QTest::newRow("outcome, OK") << 48 << outcome << 0 << true;
    QTest::newRow("quit, Yes and No") << 292 << quit << 0 << true;
    // With a large font the box is taller than the band: it runs off the client area's
    // bottom, and still over no card.
    QTest::newRow("quit, Yes and No, 20 pt") << 292 << quit << 20 << false;
    QTest::newRow("outcome, OK, 28 pt") << 48 << outcome << 28 << false;
}

// Each box is drawn in the game's window, where no compositor or window manager decides its
// place: wholly inside the client area, under the card rows, over none of the places, with
// the title as its heading. No other window comes up.
void TestMsgBox::drawnInTheWindow()
{
    QFETCH(int, style);
    QFETCH(QString, prompt);
    QFETCH(int, pointSize);
    QFETCH(bool, whole);

    const QFont platformFont = QApplication::font();
    const auto restoreFont = qScopeGuard([&] { QApplication::setFont(platformFont); });
    if (pointSize > 0) {
        QFont font = platformFont;
        font.setPointSize(pointSize);
        QApplication::setFont(font);
    }
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QRect shownAt;
    QWidgetList windows;
    QStringList texts;
    // Also run on weston's headless backend, which gives no window the keyboard.
    BoxCloser closer(WhenUp::Shown, [&](QMessageBox *box) {
        const QWidget *frame = box->parentWidget();
        shownAt = QRect(frame->mapTo(form.centralWidget(), QPoint()), frame->size());
        windows = QApplication::topLevelWidgets();
        windows.removeIf([](const QWidget *w) { return !w->isVisible(); });
        for (const QLabel *label : frame->findChildren<QLabel *>())
            if (label->isVisible() && !label->text().isEmpty())
                texts << label->text();
        answerBox(box, QStringLiteral("Escape"));
    });

    form.MsgBox(prompt, style, QStringLiteral("Sale battard !"));
    QVERIFY2(closer.done(), closer.failure());
    QCOMPARE(windows, QWidgetList{&form});
    const QRect client = form.centralWidget()->rect();
    QRect inside = shownAt;
    if (!whole)
        inside.setBottom(std::min(inside.bottom(), client.bottom()));
    QVERIFY2(client.contains(inside), qPrintable(QDebug::toString(shownAt)));
    for (int place = 1; place <= 10; ++place)
        QVERIFY2(!shownAt.intersects(form.placeWidget(place)->geometry()),
                 qPrintable(QStringLiteral("over place %1").arg(place)));
    QCOMPARE(texts, (QStringList{QStringLiteral("Sale battard !"), prompt}));
}

void TestMsgBox::restOfTheWindowTakesNone_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<int>("result");
    // "&Non" and "&Nouvelle donne" share their access key: the box's alone answers.
    QTest::newRow("Alt+N") << QStringLiteral("Alt+N") << 7;
    QTest::newRow("a click on Nouvelle donne") << QStringLiteral("click") << 7;
    QTest::newRow("Tab, twice") << QStringLiteral("Tab, Tab") << 7;
    QTest::newRow("Alt+F") << QStringLiteral("Alt+F") << 7;
}

// While the box is up, the window around it takes no click or key, and the keyboard focus
// stays among the box's buttons.
void TestMsgBox::restOfTheWindowTakesNone()
{
    QFETCH(QString, given);
    QFETCH(int, result);

    TestForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    bool focusInBox = false;
    bool menuOpen = false;
    BoxCloser closer([&](QMessageBox *box) {
        if (given == QLatin1String("Alt+N")) {
            answerBox(box, given);
            return;
        }
        if (given == QLatin1String("click")) {
            const QPushButton *deal = form.buttonWidget(Form1::Command2);
            QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {},
                              deal->mapTo(&form, deal->rect().center()));
        } else {
            for (const QString &keys : given.split(QStringLiteral(", ")))
                answerBox(box, keys);
            menuOpen = QApplication::activePopupWidget() != nullptr;
        }
        focusInBox = box->isAncestorOf(QApplication::focusWidget());
        answerBox(box, QStringLiteral("Escape"));
    });

    const int answer = form.Form1::MsgBox(QStringLiteral("Tu veux vraiment quitter ?"), 292,
                                          QStringLiteral("Sale battard !"));
    QVERIFY2(closer.done(), closer.failure());
    QCOMPARE(answer, result);
    QVERIFY(form.boxes.isEmpty());
    QCOMPARE(form.PlayerShown, std::uint8_t(0));
    QCOMPARE(form.buttons(), (QList<bool>{false, true, false}));
    if (given != QLatin1String("Alt+N"))
        QVERIFY2(focusInBox, "the focus left the box");
    QVERIFY(!menuOpen);
}

// Closing the window while a box is up ends the program at once: the box goes unanswered and
// nothing more is shown.
void TestMsgBox::closeWithTheBoxUp()
{
    TestForm form;
    form.realBoxes = true;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    BoxCloser closer(
        [&](QMessageBox *) { QCoreApplication::postEvent(form.windowHandle(), new QCloseEvent); });
    form.quitAction()->trigger();
    QVERIFY2(closer.done(), closer.failure());
    QCOMPARE(form.boxes.size(), 1);
    QVERIFY(!form.isVisible());
    QCOMPARE(form.ends, 1);
}

// A reader says a box as it comes up, before news still waiting: the card that ended the
// deal is told, and the box comes up the reader's wait later, not sooner.
void TestMsgBox::alertAfterTheNews()
{
    QVERIFY2(waitForTheBridge(), "Qt's accessibility bridge to reach the accessibility bus");
    if (!QAccessible::isActive())
        QSKIP("accessibility is off on this platform: run under the real-window desktop");
    alerts.clear();
    recordingBefore = QAccessible::installUpdateHandler(recordAlerts);
    const auto restore = qScopeGuard([] { QAccessible::installUpdateHandler(recordingBefore); });

    NewsClockForm form;
    form.realBoxes = true;
    form.realPauses = true;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.deal(ordiBusts);
    std::optional<Clock::time_point> newsBeforeTheBox;
    BoxCloser closer([&](QMessageBox *box) {
        newsBeforeTheBox = form.lastNews;
        box->buttons().constFirst()->click();
    });
    form.buttonWidget(Form1::Command3)->click();
    QVERIFY2(closer.done(), closer.failure());
    QCOMPARE(form.boxes.size(), 1);
    // Qt 6.8 sends the box's alert twice: the first counts.
    QVERIFY2(!alerts.isEmpty(), "no alert for the box");
    QVERIFY2(newsBeforeTheBox, "no news told before the box");
    QCOMPARE(form.told.constLast(), QStringLiteral("L'ordi retourne Dame de carreau, total 26."));
    const auto waited =
        std::chrono::duration_cast<std::chrono::milliseconds>(alerts.first() - *newsBeforeTheBox);
    QVERIFY2(
        waited >= Reader::newsTime,
        qPrintable(QStringLiteral("the box came up %1 ms after the news").arg(waited.count())));
}

void TestMsgBox::boxWithoutNewsComesAtOnce_data()
{
    // Steps on clubsFromFive: d deals, c takes a card, s stands (and answers the outcome box).
    QTest::addColumn<QString>("before");
    QTest::addColumn<QChar>("timed"); // the step the box comes after, or q: asks to quit
    QTest::addColumn<bool>("news");   // told a screen reader as the box comes up
    // Timed from the end of the computer's pause, which let its card's news be said.
    QTest::newRow("outcome after the computer's pause")
        << QStringLiteral("d") << QChar(u's') << false;
    QTest::newRow("quit after the computer's pause")
        << QStringLiteral("ds") << QChar(u'q') << false;
    QTest::newRow("quit before any deal") << QString() << QChar(u'q') << false;
    // The player's card that ends the deal is news, and waits where a reader listens.
    QTest::newRow("outcome of a bust") << QStringLiteral("dc") << QChar(u'c') << true;
}

// A box with no news before it comes up at once, with a screen reader or without: the
// reader's wait is for news alone, and the computer's pause already let its card be said.
void TestMsgBox::boxWithoutNewsComesAtOnce()
{
    QFETCH(QString, before);
    QFETCH(QChar, timed);
    QFETCH(bool, news);

    QVERIFY2(waitForTheBridge(), "Qt's accessibility bridge to reach the accessibility bus");
    NewsClockForm form;
    form.realBoxes = true;
    form.realPauses = true;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.script(clubsFromFive);
    for (const QChar what : before) {
        if (what != u's') {
            form.play(what);
            continue;
        }
        BoxCloser closer([](QMessageBox *box) { answerBox(box, QStringLiteral("Return")); });
        form.play(what);
        QVERIFY2(closer.done(), closer.failure());
    }

    const BoxShown shown;
    BoxCloser closer([](QMessageBox *box) { answerBox(box, QStringLiteral("Escape")); });
    const Clock::time_point start = Clock::now();
    form.play(timed);
    QVERIFY2(closer.done(), closer.failure());
    QVERIFY(shown.at);
    const Clock::time_point from = timed == u's' ? form.lastPauseEnded.value_or(start) : start;
    QVERIFY2(timed != u's' || form.lastPauseEnded, "no pause before the box");
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(*shown.at - from);
    const bool readerWaits = news && QAccessible::isActive();
    QVERIFY2(readerWaits ? waited >= Reader::newsTime : waited < Reader::newsTime / 2,
             qPrintable(QStringLiteral("the box came up %1 ms after %2")
                            .arg(waited.count())
                            .arg(timed == u's' ? QStringLiteral("the pause")
                                               : QStringLiteral("the step"))));
}

// No test leaves a window behind.
void TestMsgBox::cleanup()
{
    QTRY_VERIFY2(QApplication::topLevelWidgets().isEmpty(), "a window was left");
}

// Any warning fails the test that caused it.
void TestMsgBox::init()
{
    failOnEveryWarning();
}

QTEST_MAIN(TestMsgBox)
#include "tst_msgbox.moc"
