#include "boxcloser.h"
#include "keyinput.h"
#include "testform.h"

#include <QKeyEvent>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <memory>
#include <optional>

namespace
{

constexpr auto press = QEvent::KeyPress;
constexpr auto release = QEvent::KeyRelease;
constexpr quint64 t = farTime;

// How the window system tells a key held past its delay.
enum class Repeats {
    QtFlagged, // Qt paired X's release and press and flagged both
    XPairs,    // left unpaired: a release and a press at one time stamp
    XSplit,    // so, the press reaching the window a few milliseconds after the release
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
            inputs.append({press, key, at, flagged, how == Repeats::XSplit ? 10 : 0});
        }
    }
    inputs.append({release, key, from + 560});
    return inputs;
}

const char *nameOf(Repeats how)
{
    switch (how) {
    case Repeats::QtFlagged:
        return "Qt's repeats";
    case Repeats::XPairs:
        return "X's release and press";
    case Repeats::XSplit:
        return "X's release and its press 10 ms later";
    case Repeats::Presses:
        return "presses with no release";
    }
    return "";
}

// Waits until the release given last got past the window's filters, which may hold it back a
// moment; true at once if the last input was no release.
bool lastReleaseLetThrough(const ReleasesLetThrough &releases, const Input &last, int before)
{
    return last.type != release || last.autoRepeat ||
           waitFor([&] { return releases.count(keyOf(last)) > before; });
}

} // namespace

// Whatever way the window system tells a held key, it gives one press and one release: a
// button clicks once, a box is answered once and only by what the player did after it came
// up, and nothing of the key reaches the window after the box.
class TestInputPolicy : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void onTheButtons_data();
    void onTheButtons();
    void inTheBox_data();
    void inTheBox();
};

void TestInputPolicy::onTheButtons_data()
{
    QTest::addColumn<QList<Input>>("inputs");
    QTest::addColumn<ReaderCopies>("reader");
    QTest::addColumn<int>("clicks");

    for (const int key : {int(Qt::Key_Return), int(Qt::Key_Space)}) {
        const char *name = key == Qt::Key_Return ? "Return" : "space";
        QTest::addRow("%s pressed and let go", name)
            << QList<Input>{{press, key, t}, {release, key, t + 80}} << ReaderCopies::None << 1;
        for (const auto how :
             {Repeats::QtFlagged, Repeats::XPairs, Repeats::XSplit, Repeats::Presses})
            QTest::addRow("%s held, %s", name, nameOf(how))
                << held(key, t, how) << ReaderCopies::None << 1;
        // X's shortest delay: a release and a press at one time after so long are a repeat.
        QTest::addRow("%s held 100 ms, X's release and press at one time", name)
            << QList<Input>{{press, key, t},
                            {release, key, t + 100},
                            {press, key, t + 100},
                            {release, key, t + 130}}
            << ReaderCopies::None << 1;
        // The second press deals no more: it takes a card on the button that has the focus.
        QTest::addRow("%s let go and pressed again later", name)
            << QList<Input>{{press, key, t},
                            {release, key, t + 150},
                            {press, key, t + 400},
                            {release, key, t + 480}}
            << ReaderCopies::None << 2;
        QTest::addRow("%s tapped twice, let go and pressed in one millisecond", name)
            << QList<Input>{{press, key, t},
                            {release, key, t + 40},
                            {press, key, t + 40},
                            {release, key, t + 80}}
            << ReaderCopies::None << 2;
    }

    const QList<Input> space{{press, Qt::Key_Space, t}, {release, Qt::Key_Space, t + 80}};
    QTest::newRow("space, with the reader's copies") << space << ReaderCopies::AfterTheWindow << 1;
    // The reader's listener came first and took the keys: only its copies come.
    QTest::newRow("space, the reader's copies alone") << space << ReaderCopies::First << 1;
    // Alt+N deals by the access key; the copies of Alt that follow leave the menu bar alone.
    const int alt = QKeyCombination(Qt::AltModifier, Qt::Key_Alt).toCombined();
    const int altN = QKeyCombination(Qt::AltModifier, Qt::Key_N).toCombined();
    const QList<Input> altNKeys{
        {press, alt, t}, {press, altN, t + 30}, {release, altN, t + 60}, {release, alt, t + 90}};
    QTest::newRow("Alt+N, with the reader's copies")
        << altNKeys << ReaderCopies::AfterTheWindow << 1;
    QTest::newRow("Alt+N, with the reader's copies after the keys")
        << altNKeys << ReaderCopies::AfterTheWindowSlow << 1;
}

// Between deals the focus is on "Nouvelle donne": its click deals and puts the focus on
// "Voir carte suivante", whose click takes a card. Each click counts, on whichever button.
void TestInputPolicy::onTheButtons()
{
    QFETCH(QList<Input>, inputs);
    QFETCH(ReaderCopies, reader);
    QFETCH(int, clicks);

    std::optional<ReaderKeyListener> listener;
    if (reader == ReaderCopies::AfterTheWindow || reader == ReaderCopies::AfterTheWindowSlow)
        listener.emplace(reader == ReaderCopies::AfterTheWindow);
    const ReleasesLetThrough releases;
    TestForm form;
    if (reader == ReaderCopies::First)
        listener.emplace();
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

    // A release held back a moment goes on by itself, or with the input after it.
    InputSequence sequence(form.windowHandle(), inputs);
    int lastLetThrough = 0;
    while (!sequence.done()) {
        lastLetThrough = releases.count(keyOf(inputs.last()));
        QVERIFY2(sequence.giveNext(), "a press given late");
        QVERIFY(QApplication::focusWidget() != form.menuBar());
    }
    QVERIFY2(lastReleaseLetThrough(releases, inputs.last(), lastLetThrough),
             "the last key let go to get past the window's filter");
    if (listener) {
        listener->answer();
        QVERIFY(QApplication::focusWidget() != form.menuBar());
    }
    // An access key clicks its button a moment after it is pressed.
    QTRY_VERIFY2(clicked() == clicks, qPrintable(QStringLiteral("%1 clicks").arg(clicks)));
    QCOMPARE(spies[Form1::Command2]->count(), 1);
    QCOMPARE(int(form.PlayerShown), clicks + 1);
    QVERIFY(QApplication::focusWidget() != form.menuBar());
}

void TestInputPolicy::inTheBox_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<Input>("before"); // the press, in the computer's pause before the box
    QTest::addColumn<QList<Input>>("inputs");
    QTest::addColumn<ReaderCopies>("reader");
    QTest::addColumn<int>("answeredBy"); // the input, counted from 0, that answers the box
    QTest::addColumn<int>("result");

    // The key is held from the pause, let go, then pressed afresh two seconds on and held
    // again: Return answers on that press, space on its release, which an X repeat's release
    // does not stand for: the press at its time stamp makes it half of a repeat, even when it
    // reaches the window a moment after the release.
    constexpr quint64 again = t + 2000;
    for (const int style : {48, 292}) {
        const int result = style == 292 ? 7 : 1; // "Non" is the default and has the focus
        for (const int key : {int(Qt::Key_Return), int(Qt::Key_Space)}) {
            const char *name = key == Qt::Key_Return ? "Return" : "space";
            for (const auto how :
                 {Repeats::QtFlagged, Repeats::XPairs, Repeats::XSplit, Repeats::Presses}) {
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
                QTest::addRow("%d, %s held, %s", style, name, nameOf(how))
                    << style << before << inputs << ReaderCopies::None << int(answeredBy) << result;
            }
        }
        const QList<Input> space{{release, Qt::Key_Space, t + 80},
                                 {press, Qt::Key_Space, again},
                                 {release, Qt::Key_Space, again + 80}};
        QTest::addRow("%d, space, with the reader's copies", style)
            << style << Input{press, Qt::Key_Space, t} << space << ReaderCopies::AfterTheWindow << 2
            << result;
        QTest::addRow("%d, space, the reader's copies alone", style)
            << style << Input{press, Qt::Key_Space, t} << space << ReaderCopies::First << 2
            << result;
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
    QFETCH(ReaderCopies, reader);
    QFETCH(int, answeredBy);
    QFETCH(int, result);

    std::optional<ReaderKeyListener> listener;
    if (reader == ReaderCopies::AfterTheWindow)
        listener.emplace();
    const ReleasesLetThrough releases;
    TestForm form;
    if (reader == ReaderCopies::First)
        listener.emplace();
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

    // A release held back a moment goes on by itself, or with the input after it: the box
    // waits for the outcome of the one that answers it.
    InputSequence sequence(window, inputs);
    bool givenInTime = true;
    bool answeredInTime = true;
    std::optional<QSignalSpy> answers;
    BoxCloser closer([&](QMessageBox *box) {
        answers.emplace(box, &QMessageBox::buttonClicked);
        while (!sequence.done() && box->isVisible() && givenInTime) {
            givenInTime = sequence.giveNext();
            if (sequence.given() - 1 == answeredBy)
                answeredInTime = waitFor([box] { return !box->isVisible(); });
        }
        if (box->isVisible())
            box->reject();
    });
    const int answer = form.MsgBox(QStringLiteral("l'ordi gagne !"), style, QString());
    QVERIFY2(closer.done(), closer.failure());
    QVERIFY2(givenInTime, "a press given late");
    QVERIFY2(answeredInTime,
             qPrintable(QStringLiteral("the box answered by input %1").arg(answeredBy)));
    QCOMPARE(sequence.given() - 1, answeredBy);
    QVERIFY(answers);
    QCOMPARE(answers->count(), 1);
    QCOMPARE(answer, result);
    // As after every handler, the focus goes back to the button enabled between deals.
    form.buttonWidget(Form1::Command2)->setFocus(Qt::OtherFocusReason);

    int lastLetThrough = 0;
    while (!sequence.done()) {
        lastLetThrough = releases.count(keyOf(inputs.last()));
        QVERIFY2(sequence.giveNext(), "a press given late");
    }
    if (answeredBy + 1 < inputs.size())
        QVERIFY2(lastReleaseLetThrough(releases, inputs.last(), lastLetThrough),
                 "the last key let go to get past the window's filter");
    QCOMPARE(deals.count(), 0);
    QCOMPARE(form.buttons(), between);
    QCOMPARE(int(form.PlayerShown), 0);
}

// No test leaves a window behind.
void TestInputPolicy::cleanup()
{
    QTRY_VERIFY2(QApplication::topLevelWidgets().isEmpty(), "a window was left");
}

// Any warning fails the test that caused it.
void TestInputPolicy::init()
{
    failOnEveryWarning();
}

QTEST_MAIN(TestInputPolicy)
#include "tst_inputpolicy.moc"
