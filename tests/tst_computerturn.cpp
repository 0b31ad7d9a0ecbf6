#include "boxcloser.h"
#include "testform.h"

#include <QAbstractEventDispatcher>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <ctime>

namespace
{

// Counts the times the thread's event loops go to sleep once the window has gone: a wait
// that goes on after the close sleeps again.
class SleepsAfterClose : public QObject
{
public:
    explicit SleepsAfterClose(QWidget &window)
    {
        connect(window.windowHandle(), &QWindow::visibleChanged, this,
                [this](bool visible) { m_closed = m_closed || !visible; });
        connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
                [this] { m_count += m_closed ? 1 : 0; });
    }
    int count() const { return m_count; }

private:
    bool m_closed = false;
    int m_count = 0;
};

} // namespace

// Each row deals fixed hands (card code mod 13 is the rank, 0 a king), lets the player take
// `hits` cards and then stand, unless the fifth card has already started the computer's turn.
class TestComputerTurn : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void settlement_data();
    void settlement();
    void realBoxAndPause();
    void clicksDuringTheTurnStartNothing();
    void inputQueuedInAPauseIsThrownAway();
    void closeDuringTheTurn_data();
    void closeDuringTheTurn();
    void closeInAPauseEndsTheProgram_data();
    void closeInAPauseEndsTheProgram();
};

void TestComputerTurn::cleanup()
{
    QTRY_VERIFY2(QApplication::topLevelWidgets().isEmpty(), "a window was left");
}

void TestComputerTurn::settlement_data()
{
    QTest::addColumn<QList<int>>("ordi");
    QTest::addColumn<QList<int>>("player");
    QTest::addColumn<int>("hits");
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("scoreLine");
    QTest::addColumn<int>("shown");
    QTest::addColumn<QString>("ordiTotal");
    QTest::addColumn<int>("pauses");
    QTest::addColumn<QList<int>>("pauseTotals"); // the computer's, in each pause

    const QString wins = QStringLiteral("l'ordi gagne !");
    const QString loses = QStringLiteral("l'ordi perd !");
    const QString tie = QStringLiteral("Egalité !");
    const QString dommage = QStringLiteral("Dommage !");
    const QString hourra = QStringLiteral("Hourra !");
    const QString ouf = QStringLiteral("Ouf !");
    const QString ordiPoint = QStringLiteral("Joueur   0 - 1   Ordinateur");
    const QString playerPoint = QStringLiteral("Joueur   1 - 0   Ordinateur");
    const QString noPoint = QStringLiteral("Joueur   0 - 0   Ordinateur");

    QTest::newRow("ahead with two cards below 17 wins")
        << QList<int>{6, 7, 3, 4, 5} << QList<int>{10, 2, 8, 9, 11} << 0 << wins << dommage
        << ordiPoint << 2 << QStringLiteral("Total : 13") << 1 << QList<int>{13};
    QTest::newRow("two cards on 17 behind 18 lose")
        << QList<int>{23, 7, 2, 3, 4} << QList<int>{10, 8, 5, 6, 9} << 0 << loses << hourra
        << playerPoint << 2 << QStringLiteral("Total : 17") << 1 << QList<int>{17};
    QTest::newRow("two cards tie on 20")
        << QList<int>{13, 23, 2, 3, 4} << QList<int>{12, 11, 5, 6, 7} << 0 << tie << ouf << noPoint
        << 2 << QStringLiteral("Total : 20") << 1 << QList<int>{20};
    QTest::newRow("ahead on 15 below 17 draws again, wins on 19")
        << QList<int>{6, 17, 5, 30, 2} << QList<int>{10, 4, 8, 9, 11} << 0 << wins << dommage
        << ordiPoint << 4 << QStringLiteral("Total : 19") << 2 << QList<int>{10, 15};
    QTest::newRow("third card goes over 21")
        << QList<int>{9, 7, 13, 2, 3} << QList<int>{10, 8, 4, 5, 6} << 0 << loses << hourra
        << playerPoint << 3 << QStringLiteral("Total : 26") << 1 << QList<int>{16};
    QTest::newRow("third card ties on 19")
        << QList<int>{6, 4, 22, 2, 3} << QList<int>{10, 9, 5, 7, 8} << 0 << tie << ouf << noPoint
        << 3 << QStringLiteral("Total : 19") << 1 << QList<int>{10};
    QTest::newRow("player's five cards on 21, computer stops on 20")
        << QList<int>{23, 19, 17, 8, 9} << QList<int>{2, 3, 4, 5, 7} << 3 << loses << hourra
        << playerPoint << 3 << QStringLiteral("Total : 20") << 1 << QList<int>{16};
    QTest::newRow("five cards on 16 against 15 win")
        << QList<int>{2, 4, 3, 17, 16} << QList<int>{10, 5, 7, 8, 9} << 0 << wins << dommage
        << ordiPoint << 5 << QStringLiteral("Total : 16") << 4 << QList<int>{6, 9, 13, 16};
    QTest::newRow("five cards on 16 against 18 lose")
        << QList<int>{2, 4, 3, 17, 16} << QList<int>{10, 8, 7, 9, 11} << 0 << loses << hourra
        << playerPoint << 5 << QStringLiteral("Total : 16") << 4 << QList<int>{6, 9, 13, 16};
    QTest::newRow("five cards on 16 against 16 tie")
        << QList<int>{2, 4, 3, 17, 16} << QList<int>{10, 6, 7, 8, 9} << 0 << tie << ouf << noPoint
        << 5 << QStringLiteral("Total : 16") << 4 << QList<int>{6, 9, 13, 16};
    QTest::newRow("ace and king beat 20 at once")
        << QList<int>{1, 13, 2, 3, 4} << QList<int>{12, 11, 5, 6, 7} << 0 << wins << dommage
        << ordiPoint << 2 << QStringLiteral("Total : 21") << 1 << QList<int>{21};
}

void TestComputerTurn::settlement()
{
    QFETCH(QList<int>, ordi);
    QFETCH(QList<int>, player);
    QFETCH(int, hits);
    QFETCH(QString, prompt);
    QFETCH(QString, title);
    QFETCH(QString, scoreLine);
    QFETCH(int, shown);
    QFETCH(QString, ordiTotal);
    QFETCH(int, pauses);
    QFETCH(QList<int>, pauseTotals);

    TestForm form;
    form.deal(ordi + player);
    for (int i = 0; i < hits; ++i)
        form.Command1_Click();
    const bool startedByFifthCard = form.PlayerShown == 5;
    if (!startedByFifthCard)
        form.Command3_Click();

    QCOMPARE(form.boxes.size(), 1);
    QCOMPARE(form.boxes[0].prompt, prompt);
    QCOMPARE(form.boxes[0].title, title);
    QCOMPARE(form.boxes[0].style, 48);
    // The point is counted after the box has been closed.
    QCOMPARE(form.boxes[0].scoreLine, QStringLiteral("Joueur   0 - 0   Ordinateur"));
    QCOMPARE(form.text(Form1::Label2), scoreLine);

    QCOMPARE(int(form.OrdiShown), shown);
    QCOMPARE(form.text(Form1::Label1(0)), ordiTotal);
    for (int place = 1; place <= 5; ++place)
        QCOMPARE(form.shownName(place),
                 place <= shown ? cardNames[ordi[place - 1]] : QStringLiteral("Dos de carte"));

    // One pause after the second card, then one after every card that settles nothing, each
    // with that card already face up and its new total written; no pause follows a settling
    // card.
    QCOMPARE(form.pauses.size(), pauses);
    for (int i = 0; i < form.pauses.size(); ++i) {
        QCOMPARE(form.pauses[i].ordiShown, i + 2);
        QCOMPARE(form.pauses[i].lastOrdiCard, cardNames[ordi[i + 1]]);
        QCOMPARE(form.pauses[i].ordiTotal, QStringLiteral("Total : %1").arg(pauseTotals[i]));
        QCOMPARE(form.pauses[i].command1Enabled, !startedByFifthCard);
    }
    QCOMPARE(form.buttons(), (QList<bool>{false, true, false}));
}

// The real box and the real pause, end to end: the box comes up only after more than one
// second, and the deal is settled once it is answered.
void TestComputerTurn::realBoxAndPause()
{
    TestForm form;
    form.realBoxes = true;
    form.realPauses = true;
    form.show();
    form.deal({6, 7, 3, 4, 5, 10, 2, 8, 9, 11});

    QElapsedTimer clock;
    QString seenTitle;
    qint64 shownAfter = 0;
    BoxCloser closer([&](QMessageBox *box) {
        shownAfter = clock.elapsed();
        seenTitle = box->windowTitle();
        answerBox(box, QStringLiteral("Return"));
    });
    clock.start();
    form.Command3_Click();
    QVERIFY2(closer.done(), closer.failure());

    QVERIFY(shownAfter > 1000);
    QCOMPARE(seenTitle, QStringLiteral("Dommage !"));
    QCOMPARE(form.text(Form1::Label2), QStringLiteral("Joueur   0 - 1   Ordinateur"));
}

// A click that lands while the computer plays (a button's access-key timer, say) is dropped:
// the turn goes on to its one outcome.
void TestComputerTurn::clicksDuringTheTurnStartNothing()
{
    TestForm form;
    form.duringPause = [&] {
        form.buttonWidget(Form1::Command3)->click();
        form.buttonWidget(Form1::Command1)->click();
        form.newGameAction()->trigger();
    };
    form.deal({2, 4, 3, 17, 16, 10, 8, 7, 9, 11});
    form.buttonWidget(Form1::Command3)->click();

    QCOMPARE(form.pauses.size(), 4);
    QCOMPARE(form.boxes.size(), 1);
    QCOMPARE(int(form.PlayerShown), 2);
    QCOMPARE(form.text(Form1::Label2), QStringLiteral("Joueur   1 - 0   Ordinateur"));
}

// Clicks and keys that arrive while the pause holds the thread wait in the queue; they are
// thrown away when it ends, so they cannot start a deal once the turn has enabled the button.
void TestComputerTurn::inputQueuedInAPauseIsThrownAway()
{
    TestForm form;
    form.realPauses = true;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QPushButton *deal = form.buttonWidget(Form1::Command2);
    const QPointF at = deal->mapTo(&form, QPointF(deal->rect().center()));
    form.duringPause = [&] {
        for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
            QCoreApplication::postEvent(
                form.windowHandle(),
                new QMouseEvent(type, at, form.mapToGlobal(at), Qt::LeftButton,
                                type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                Qt::NoModifier));
        for (auto type : {QEvent::KeyPress, QEvent::KeyRelease})
            QCoreApplication::postEvent(
                deal, new QKeyEvent(type, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" ")));
    };
    form.deal({6, 7, 3, 4, 5, 10, 2, 8, 9, 11});
    form.buttonWidget(Form1::Command3)->click();
    QCOMPARE(form.pauses.size(), 1);
    QCoreApplication::processEvents();

    QCOMPARE(form.boxes.size(), 1);
    QCOMPARE(int(form.OrdiShown), 2);
    QCOMPARE(form.buttons(), (QList<bool>{false, true, false}));
    // The same click given now deals.
    QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, at.toPoint());
    QCOMPARE(int(form.OrdiShown), 1);
}

void TestComputerTurn::closeDuringTheTurn_data()
{
    QTest::addColumn<QList<int>>("cards");
    QTest::addColumn<int>("closeInPause");
    QTest::newRow("first of four pauses") << QList<int>{2, 4, 3, 17, 16, 10, 8, 7, 9, 11} << 1;
    QTest::newRow("last of four pauses") << QList<int>{2, 4, 3, 17, 16, 10, 8, 7, 9, 11} << 4;
    QTest::newRow("the only pause, a box next") << QList<int>{6, 7, 3, 4, 5, 10, 2, 8, 9, 11} << 1;
}

// The window manager's close during the computer's turn takes effect at once: the pause it
// lands in waits no more (its loop never goes back to sleep), the window goes, no box comes
// up, and the program ends.
void TestComputerTurn::closeDuringTheTurn()
{
    QFETCH(QList<int>, cards);
    QFETCH(int, closeInPause);

    TestForm form;
    form.realPauses = true;
    form.realBoxes = true;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.deal(cards);
    form.duringPause = [&] {
        if (form.pauses.size() == closeInPause)
            QCoreApplication::postEvent(form.windowHandle(), new QCloseEvent);
    };
    BoxCloser closer([](QMessageBox *box) { answerBox(box, QStringLiteral("Return")); });
    const SleepsAfterClose sleeps(form);
    form.buttonWidget(Form1::Command3)->click();

    QVERIFY(!form.isVisible());
    QVERIFY2(!closer.cameUp(), "a box came up after the close");
    QCOMPARE(form.ends, 1);
    QCOMPARE(sleeps.count(), 0);
}

void TestComputerTurn::closeInAPauseEndsTheProgram_data()
{
    QTest::addColumn<QList<int>>("cards");
    QTest::newRow("three pauses to come") << QList<int>{2, 4, 3, 17, 16, 10, 8, 7, 9, 11};
    QTest::newRow("a box to come") << QList<int>{6, 7, 3, 4, 5, 10, 2, 8, 9, 11};
}

// As the program runs, under the application's own loop: the close in the first pause quits
// the application as its last window goes, and from then on every event loop returns at
// once. The program ends with status 0 and the pause's loop runs no more: it neither sleeps
// again nor spins. A wait that started its loop again and again until the second was over
// would spend most of that second's CPU on it, however busy the machine: the thread's CPU
// from the close to the end tells.
void TestComputerTurn::closeInAPauseEndsTheProgram()
{
    QFETCH(QList<int>, cards);

    // The window ends the program itself, as the real one does.
    struct Program : TestForm {
        void End() override
        {
            TestForm::End();
            Form1::End();
        }
    } form;
    form.realPauses = true;
    form.realBoxes = true;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.deal(cards);
    const auto threadCpu = [] {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
    };
    std::chrono::nanoseconds closedAt{};
    form.duringPause = [&] {
        if (form.pauses.size() == 1) {
            closedAt = threadCpu();
            QCoreApplication::postEvent(form.windowHandle(), new QCloseEvent);
        }
    };
    BoxCloser closer([](QMessageBox *box) { answerBox(box, QStringLiteral("Return")); });
    bool gaveUp = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, this, [&] {
        gaveUp = true;
        QCoreApplication::exit(1);
    });
    deadline.start(waitBound);
    const SleepsAfterClose sleeps(form);
    QTimer::singleShot(0, &form, [&] { form.buttonWidget(Form1::Command3)->click(); });
    const int status = QApplication::exec();
    const auto spent =
        std::chrono::duration_cast<std::chrono::milliseconds>(threadCpu() - closedAt);
    // The quit Qt posted as the last window closed may still be queued: left there, it would
    // make the next test's loops return at once.
    QCoreApplication::removePostedEvents(qApp, QEvent::Quit);

    QVERIFY2(!gaveUp, "the program to end after the close in the pause");
    QCOMPARE(status, 0);
    QCOMPARE(form.ends, 1);
    QVERIFY2(!closer.cameUp(), "a box came up after the close");
    QVERIFY(!form.isVisible());
    QCOMPARE(sleeps.count(), 0);
    QVERIFY2(
        spent < std::chrono::milliseconds(250),
        qPrintable(QStringLiteral("%1 ms of CPU from the close to the end").arg(spent.count())));
}

// Any warning fails the test that caused it.
void TestComputerTurn::init()
{
    failOnEveryWarning();
}

QTEST_MAIN(TestComputerTurn)
#include "tst_computerturn.moc"
