#include "boxcloser.h"
#include "testform.h"

#include <QKeyEvent>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>

#include <memory>
#include <optional>

// One key event as the window gets it: from the window system, at its time stamp, or, not
// spontaneous, a screen reader's copy, posted with no time stamp once the reader saw it. The
// key carries its modifiers, as QKeyCombination::toCombined gives them.
struct Input {
    QEvent::Type type;
    int key;
    quint64 time;
    bool autoRepeat = false;
    bool spontaneous = true;
};
Q_DECLARE_METATYPE(Input)

namespace
{

constexpr auto press = QEvent::KeyPress;
constexpr auto release = QEvent::KeyRelease;
// Far from the times Qt Test gives its own events, counted from the start of the program.
constexpr quint64 t = 1'000'000'000;

// Deals for the clicks below: the computer 10 and 6 of diamonds, the player the clubs from 5.
const QList<int> clubsFromFive{23, 19, 2, 3, 4, 5, 6, 7, 8, 9};

// How the window system tells a key held past its delay.
enum class Repeats {
    QtFlagged, // Qt paired X's release and press and flagged both
    XPairs,    // left unpaired: a release and a press at one time stamp
    Presses,   // presses with no release between
};

// The key pressed at `from`, repeating twice from half a second on, let go at 560 ms.
QList<Input> held(int key, quint64 from, Repeats how)
{
    QList<Input> inputs{{press, key, from}};
    for (quint64 at : {from + 500, from + 533}) {
        if (how == Repeats::Presses) {
            inputs.append({press, key, at});
        } else {
            const bool flagged = how == Repeats::QtFlagged;
            inputs.append({release, key, at, flagged});
            inputs.append({press, key, at, flagged});
        }
    }
    inputs.append({release, key, from + 560});
    return inputs;
}

// A reader's copy of the input, delivered after it.
Input copy(const Input &input)
{
    return {input.type, input.key, 0, input.autoRepeat, false};
}

QString textOf(int key)
{
    switch (key) {
    case Qt::Key_Space:
        return QStringLiteral(" ");
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QStringLiteral("\r");
    case Qt::Key_N:
        return QStringLiteral("n");
    default:
        return QString();
    }
}

// As the window system delivers it: a press tried first as a shortcut, then given to the
// window spontaneously; a copy posted, as the reader's listener does, and delivered at once.
void give(QWindow *window, const Input &input)
{
    const QKeyCombination combination = QKeyCombination::fromCombined(input.key);
    const int key = int(combination.key());
    const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
    const QString text = textOf(key);
    if (!input.spontaneous) {
        QCoreApplication::postEvent(
            window, new QKeyEvent(input.type, key, modifiers, text, input.autoRepeat));
        QCoreApplication::sendPostedEvents();
        return;
    }
    if (input.type == QEvent::KeyPress &&
        qt_sendShortcutOverrideEvent(window, ulong(input.time), key, modifiers, text,
                                     input.autoRepeat))
        return;
    QKeyEvent event(input.type, key, modifiers, text, input.autoRepeat);
    event.setTimestamp(input.time);
    QSpontaneKeyEvent::setSpontaneous(&event);
    qApp->notify(window, &event);
}

// A release of a key held a while waits a moment for the press that would make it half of an
// X repeat; given as the last of the pair, or alone, it is let through once that moment is
// past, as it is in play.
void letReleaseThrough(const QList<Input> &inputs, qsizetype i)
{
    const Input &input = inputs[i];
    const bool pairedPress =
        i + 1 < inputs.size() && inputs[i + 1].type == press && inputs[i + 1].time == input.time;
    if (input.type == release && input.spontaneous && !input.autoRepeat && !pairedPress)
        QTest::qWait(80);
}

} // namespace

// Whatever way the window system tells a held key, it gives one press and one release: a
// button clicks once, a box is answered once and only by what the player did after it came
// up, and nothing of the key reaches the window after the box.
class TestInputPolicy : public QObject
{
    Q_OBJECT

private slots:
    void onTheButtons_data();
    void onTheButtons();
    void inTheBox_data();
    void inTheBox();
};

void TestInputPolicy::onTheButtons_data()
{
    QTest::addColumn<QList<Input>>("inputs");
    QTest::addColumn<int>("clicks");

    for (const int key : {int(Qt::Key_Return), int(Qt::Key_Space)}) {
        const char *name = key == Qt::Key_Return ? "Return" : "space";
        QTest::addRow("%s pressed and let go", name)
            << QList<Input>{{press, key, t}, {release, key, t + 80}} << 1;
        QTest::addRow("%s held, Qt's repeats", name) << held(key, t, Repeats::QtFlagged) << 1;
        QTest::addRow("%s held, X's release and press at one time", name)
            << held(key, t, Repeats::XPairs) << 1;
        QTest::addRow("%s held, pressed again with no release", name)
            << held(key, t, Repeats::Presses) << 1;
        // X's shortest delay: a release and a press at one time after so long are a repeat.
        QTest::addRow("%s held 100 ms, X's release and press at one time", name)
            << QList<Input>{{press, key, t},
                            {release, key, t + 100},
                            {press, key, t + 100},
                            {release, key, t + 130}}
            << 1;
        // The second press deals no more: it takes a card on the button that has the focus.
        QTest::addRow("%s let go and pressed again later", name)
            << QList<Input>{{press, key, t},
                            {release, key, t + 150},
                            {press, key, t + 400},
                            {release, key, t + 480}}
            << 2;
        QTest::addRow("%s tapped twice, let go and pressed in one millisecond", name)
            << QList<Input>{{press, key, t},
                            {release, key, t + 40},
                            {press, key, t + 40},
                            {release, key, t + 80}}
            << 2;
    }

    const Input spaceDown{press, Qt::Key_Space, t};
    const Input spaceUp{release, Qt::Key_Space, t + 80};
    QTest::newRow("space, with the reader's copies")
        << QList<Input>{spaceDown, copy(spaceDown), spaceUp, copy(spaceUp)} << 1;
    // The reader's listener came first and took the keys: only its copies come.
    QTest::newRow("space, the reader's copies alone")
        << QList<Input>{copy(spaceDown), copy(spaceUp)} << 1;
    // Alt+N deals by the access key; the copies of Alt that follow leave the menu bar alone.
    const int alt = QKeyCombination(Qt::AltModifier, Qt::Key_Alt).toCombined();
    const int altN = QKeyCombination(Qt::AltModifier, Qt::Key_N).toCombined();
    const Input altDown{press, alt, t};
    const Input altUp{release, alt, t + 90};
    QTest::newRow("Alt+N, with the reader's copies of Alt")
        << QList<Input>{altDown, {press, altN, t + 30}, {release, altN, t + 60},
                        altUp,   copy(altDown),         copy(altUp)}
        << 1;
}

// Between deals the focus is on "Nouvelle donne": its click deals and puts the focus on
// "Voir carte suivante", whose click takes a card. Each click counts, on whichever button.
void TestInputPolicy::onTheButtons()
{
    QFETCH(QList<Input>, inputs);
    QFETCH(int, clicks);

    TestForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.script(clubsFromFive);
    QCOMPARE(QApplication::focusWidget(), form.buttonWidget(Form1::Command2));
    QList<std::shared_ptr<QSignalSpy>> spies;
    for (const Form1::Button button : {Form1::Command1, Form1::Command2, Form1::Command3})
        spies.append(
            std::make_shared<QSignalSpy>(form.buttonWidget(button), &QPushButton::clicked));
    const auto clicked = [&spies] {
        int count = 0;
        for (const auto &spy : std::as_const(spies))
            count += spy->count();
        return count;
    };

    for (qsizetype i = 0; i < inputs.size(); ++i) {
        give(form.windowHandle(), inputs[i]);
        letReleaseThrough(inputs, i);
        QVERIFY(QApplication::focusWidget() != form.menuBar());
    }
    // An access key clicks its button a moment after it is pressed.
    QTRY_COMPARE(clicked(), clicks);
    QCOMPARE(spies[Form1::Command2]->count(), 1);
    QCOMPARE(int(form.PlayerShown), clicks + 1);
    QVERIFY(QApplication::focusWidget() != form.menuBar());
}

void TestInputPolicy::inTheBox_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<Input>("before"); // the press, in the computer's pause before the box
    QTest::addColumn<QList<Input>>("inputs");
    QTest::addColumn<int>("answeredBy"); // the input, counted from 0, that answers the box
    QTest::addColumn<int>("result");

    // The key is held from the pause, let go, then pressed afresh two seconds on and held
    // again: Return answers on that press, space on its release, which an X repeat's release
    // does not stand for: the press at its time stamp makes it half of a repeat.
    constexpr quint64 again = t + 2000;
    for (const int style : {48, 292}) {
        const int result = style == 292 ? 7 : 1; // "Non" is the default and has the focus
        for (const int key : {int(Qt::Key_Return), int(Qt::Key_Space)}) {
            const char *name = key == Qt::Key_Return ? "Return" : "space";
            for (const auto how : {Repeats::QtFlagged, Repeats::XPairs, Repeats::Presses}) {
                const char *repeats = how == Repeats::QtFlagged ? "Qt's repeats"
                                      : how == Repeats::XPairs  ? "X's release and press"
                                                                : "presses with no release";
                QList<Input> inputs = held(key, t, how);
                const Input before = inputs.takeFirst();
                const qsizetype fresh = inputs.size();
                inputs += held(key, again, how);
                qsizetype answeredBy = fresh;
                if (key == Qt::Key_Space)
                    while (inputs[answeredBy].type != release || inputs[answeredBy].autoRepeat ||
                           (answeredBy + 1 < inputs.size() &&
                            inputs[answeredBy + 1].time == inputs[answeredBy].time))
                        ++answeredBy;
                QTest::addRow("%d, %s held, %s", style, name, repeats)
                    << style << before << inputs << int(answeredBy) << result;
            }
        }
        const Input spaceDown{press, Qt::Key_Space, again};
        const Input spaceUp{release, Qt::Key_Space, again + 80};
        QTest::addRow("%d, space, with the reader's copies", style)
            << style << Input{press, Qt::Key_Space, t}
            << QList<Input>{{release, Qt::Key_Space, t + 80},
                            spaceDown,
                            copy(spaceDown),
                            spaceUp,
                            copy(spaceUp)}
            << 3 << result;
        QTest::addRow("%d, space, the reader's copies alone", style)
            << style << copy(spaceDown)
            << QList<Input>{copy(spaceUp), copy(spaceDown), copy(spaceUp)} << 2 << result;
    }
}

// The key goes down in the computer's pause, whose input is thrown away, and the box comes
// up over the table between deals, "Nouvelle donne" under it: whatever the box leaves of the
// key, sent to the window once it is gone, must deal no cards.
void TestInputPolicy::inTheBox()
{
    QFETCH(int, style);
    QFETCH(Input, before);
    QFETCH(QList<Input>, inputs);
    QFETCH(int, answeredBy);
    QFETCH(int, result);

    TestForm form;
    form.realBoxes = true;
    form.realPauses = true;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QWindow *window = form.windowHandle();
    QSignalSpy deals(form.buttonWidget(Form1::Command2), &QPushButton::clicked);
    const QList<bool> between = form.buttons();

    bool pressedInPause = false;
    form.duringPause = [&] {
        QTimer::singleShot(0, &form, [&] {
            give(window, before);
            pressedInPause = true;
        });
    };
    form.Pause();
    QVERIFY(pressedInPause);

    int given = 0;
    std::optional<QSignalSpy> answers;
    const auto closer = armBoxCloser([&](QMessageBox *box) {
        answers.emplace(box, &QMessageBox::buttonClicked);
        while (given < inputs.size() && box->isVisible()) {
            give(window, inputs[given]);
            letReleaseThrough(inputs, given++);
        }
        if (box->isVisible())
            box->reject();
    });
    const int answer = form.MsgBox(QStringLiteral("l'ordi gagne !"), style, QString());
    QCOMPARE(given - 1, answeredBy);
    QVERIFY(answers);
    QCOMPARE(answers->count(), 1);
    QCOMPARE(answer, result);
    // As after every handler, the focus goes back to the button enabled between deals.
    form.buttonWidget(Form1::Command2)->setFocus(Qt::OtherFocusReason);

    while (given < inputs.size()) {
        give(window, inputs[given]);
        letReleaseThrough(inputs, given++);
    }
    QCOMPARE(deals.count(), 0);
    QCOMPARE(form.buttons(), between);
    QCOMPARE(int(form.PlayerShown), 0);
}

QTEST_MAIN(TestInputPolicy)
#include "tst_inputpolicy.moc"
