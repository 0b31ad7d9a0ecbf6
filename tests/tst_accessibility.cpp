#include "boxcloser.h"
#include "spoken.h"
#include "testform.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyleOptionButton>
#include <QTest>
#include <QtTest/qtestaccessible.h>

#include <functional>

namespace
{

// What Qt's bridge does, as the tests know it apart from the build's choice of channel: from
// Qt 6.8 it sends a changed name or description with its new text, before it the object alone.
constexpr bool qtSendsChangesWithTheirText = QT_VERSION >= QT_VERSION_CHECK(6, 8, 0);

// Punctuation that a French voice reads out at a screen reader's usual level; a full stop
// only ends a sentence.
bool readsPunctuation(const QString &spoken)
{
    static const QRegularExpression read(QStringLiteral("[:;()/\\[\\]\"&|%*@#_-]|\\.(?!\\s|$)"));
    return spoken.contains(read);
}

// The news as it goes out: a reader reads a notification's label as it comes into view, and an
// announcement's message, so both are taken when the event is sent. Qt's own recording,
// which it hands the events on to, keeps the objects alone.
QAccessible::UpdateHandler recordingOfQt = nullptr;
QStringList newsSent;

// Text events for an object with no text interface, taken as they go out (the object may be
// gone by the end of the test): Qt's bridge drops each one, and from Qt 6.8 says so on the
// output.
QStringList textlessSent;

void recordTextless(QAccessibleEvent *event)
{
    switch (event->type()) {
    case QAccessible::TextInserted:
    case QAccessible::TextRemoved:
    case QAccessible::TextUpdated:
    case QAccessible::TextCaretMoved:
        break;
    default:
        return;
    }
    QAccessibleInterface *object = event->accessibleInterface();
    if (!object || !object->textInterface())
        textlessSent << QStringLiteral("%1 of %2")
                            .arg(QString::number(event->type(), 16),
                                 event->object() ? event->object()->objectName() : QString());
}

void recordNews(QAccessibleEvent *event)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    if (event->type() == QAccessible::Announcement)
        newsSent << static_cast<QAccessibleAnnouncementEvent *>(event)->message();
#endif
    if (event->type() == QAccessible::ObjectShow && event->object() &&
        event->object()->objectName() == u"news")
        newsSent << event->accessibleInterface()->child(0)->text(QAccessible::Name);
    recordTextless(event);
    if (recordingOfQt)
        recordingOfQt(event);
}

// Steps, by the player's means: d deals (the click on "Nouvelle donne"), c takes a card, s
// stands, n starts a new game from the menu, t puts the focus on "Terminé"; `before` runs
// ahead of each.
void play(TestForm &form, const QString &steps, const std::function<void()> &before = {})
{
    for (const QChar step : steps) {
        if (before)
            before();
        form.play(step);
    }
}

// What a reader's braille shows before the focused button (Orca 43): the text of the label the
// window's client, a container with no role of its own, is labelled by.
QString tableBrailled(QWidget *client)
{
    QAccessibleInterface *container = QAccessible::queryAccessibleInterface(client);
    if (container->role() != QAccessible::Client)
        return QStringLiteral("(a client of role %1)").arg(container->role());
    return labelRead(client);
}

// Qt's recording keeps a copy of each event and lets go of none.
void forgetEvents()
{
    qDeleteAll(QTestAccessibility::events());
    QTestAccessibility::clearEvents();
}

} // namespace

class TestAccessibility : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void initTestCase();
    void cleanup();
    void texts_data();
    void texts();
    void totalLabelsNameTheirSide();
    void followTheDeal_data();
    void followTheDeal();
    void fifthCardSaidWhereTheFocusGoes();
    void outcomeBoxTellsWhyAndTheHands_data();
    void outcomeBoxTellsWhyAndTheHands();
    void enterPressesTheFocusedButton_data();
    void enterPressesTheFocusedButton();
    void readersCopiesOfAlt_data();
    void readersCopiesOfAlt();
    void eventsOfTheDeal_data();
    void eventsOfTheDeal();
    void boxesSendNoTextlessTextEvents_data();
    void boxesSendNoTextlessTextEvents();
};

// Qt's recording of the accessibility events the window sends.
void TestAccessibility::initTestCase()
{
    QTestAccessibility::initialize();
    recordingOfQt = QAccessible::installUpdateHandler(recordNews);
    QVERIFY2(waitForTheBridge(), "Qt's accessibility bridge to reach the accessibility bus");
}

// No test leaves a window behind.
void TestAccessibility::cleanup()
{
    QTRY_VERIFY2(QApplication::topLevelWidgets().isEmpty(), "a window was left");
    forgetEvents();
}

void TestAccessibility::texts_data()
{
    QTest::addColumn<QString>("said");
    QTest::addColumn<QString>("expected");

    QTest::newRow("player's turn")
        << Spoken::playerTurn({QStringLiteral("3 de trèfle"), QStringLiteral("5 de pique"),
                               QStringLiteral("7 de pique")},
                              15, {QStringLiteral("10 de cœur")})
        << QStringLiteral("Tes cartes 3 de trèfle, 5 de pique, 7 de pique, total 15. "
                          "L'ordi montre 10 de cœur.");
    QTest::newRow("new card") << Spoken::newCard(QStringLiteral("Roi de cœur"), 25)
                              << QStringLiteral("Nouvelle carte Roi de cœur, total 25.");
    QTest::newRow("computer's card") << Spoken::ordiCard(QStringLiteral("9 de carreau"), 12)
                                     << QStringLiteral("L'ordi retourne 9 de carreau, total 12.");
    const QStringList ordi{QStringLiteral("10 de cœur"), QStringLiteral("7 de pique")};
    const QStringList player{QStringLiteral("As de trèfle"), QStringLiteral("Dame de carreau")};
    QTest::newRow("settled on the totals")
        << Spoken::settlement(player, 21, ordi, 17)
        << QStringLiteral("Tu as 21, l'ordi 17. Tes cartes As de trèfle, Dame de carreau, "
                          "total 21. Cartes de l'ordi 10 de cœur, 7 de pique, total 17.");
    QTest::newRow("settled equal")
        << Spoken::settlement(player, 21, ordi + QStringList{QStringLiteral("4 de pique")}, 21)
        << QStringLiteral("Egalité à 21. Tes cartes As de trèfle, Dame de carreau, "
                          "total 21. Cartes de l'ordi 10 de cœur, 7 de pique, 4 de pique, "
                          "total 21.");
    QTest::newRow("player over 21")
        << Spoken::settlement(player + QStringList{QStringLiteral("2 de pique")}, 23, ordi, 17)
        << QStringLiteral("Tu dépasses 21 avec 23. Tes cartes As de trèfle, Dame de carreau, "
                          "2 de pique, total 23. Cartes de l'ordi 10 de cœur, 7 de pique, "
                          "total 17.");
    QTest::newRow("computer over 21")
        << Spoken::settlement(player, 21, ordi + QStringList{QStringLiteral("Valet de cœur")}, 27)
        << QStringLiteral("L'ordi dépasse 21 avec 27. Tes cartes As de trèfle, Dame de carreau, "
                          "total 21. Cartes de l'ordi 10 de cœur, 7 de pique, Valet de cœur, "
                          "total 27.");
    QTest::newRow("computer's total")
        << Spoken::total(true, 12) << QStringLiteral("Total de l'ordi 12.");
    QTest::newRow("player's total") << Spoken::total(false, 9) << QStringLiteral("Ton total 9.");
    QTest::newRow("place 1") << Spoken::placeOwner(1) << QStringLiteral("Carte 1 de l'ordi");
    QTest::newRow("place 5") << Spoken::placeOwner(5) << QStringLiteral("Carte 5 de l'ordi");
    QTest::newRow("place 6") << Spoken::placeOwner(6) << QStringLiteral("Ta carte 1");
    QTest::newRow("place 10") << Spoken::placeOwner(10) << QStringLiteral("Ta carte 5");

    const TestForm form;
    QTest::newRow("Image1(2)") << form.placeWidget(2)->accessibleDescription()
                               << QStringLiteral("Carte 2 de l'ordi");
    QTest::newRow("Image1(9)") << form.placeWidget(9)->accessibleDescription()
                               << QStringLiteral("Ta carte 4");
}

// Each text as spoken, with no punctuation a voice would read out.
void TestAccessibility::texts()
{
    QFETCH(QString, said);
    QFETCH(QString, expected);
    QCOMPARE(said, expected);
    QVERIFY2(!readsPunctuation(said), qPrintable(said));
}

// A reader that reviews the window row by row hears whose total begins each row; the labels
// still show, and the game still reads back, "Total : n".
void TestAccessibility::totalLabelsNameTheirSide()
{
    TestForm form;
    QLabel *ordi = form.labelWidget(Form1::Label1(0));
    QLabel *player = form.labelWidget(Form1::Label1(23));
    form.script(clubsFromFive);
    form.buttonWidget(Form1::Command2)->click();
    QCOMPARE(ordi->text(), QStringLiteral("Total : 10"));
    QCOMPARE(ordi->accessibleName(), QStringLiteral("Total de l'ordi 10."));
    QCOMPARE(player->text(), QStringLiteral("Total : 11"));
    QCOMPARE(player->accessibleName(), QStringLiteral("Ton total 11."));
    form.buttonWidget(Form1::Command1)->click();
    QCOMPARE(form.totalShown(Form1::Label1(23)), 18);
    QCOMPARE(player->accessibleName(), QStringLiteral("Ton total 18."));
    form.newGameAction()->trigger();
    QCOMPARE(ordi->accessibleName(), QString());
    QCOMPARE(player->accessibleName(), QString());
}

// Steps as play() takes them.
void TestAccessibility::followTheDeal_data()
{
    QTest::addColumn<QList<int>>("codes");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<int>("focused");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QStringList>("news"); // told in the last step

    const QString dealt = QStringLiteral(
        "Tes cartes 5 de trèfle, 6 de trèfle, total 11. L'ordi montre 10 de carreau.");
    const QString third = QStringLiteral("Tes cartes 5 de trèfle, 6 de trèfle, 7 de trèfle, "
                                         "total 18. L'ordi montre 10 de carreau.");
    const QStringList thirdNews{QStringLiteral("Nouvelle carte 7 de trèfle, total 18.")};
    const QString ordiAhead = QStringLiteral("Joueur   0 - 1   Ordinateur");

    QTest::newRow("start") << clubsFromFive << QString() << int(Form1::Command2)
                           << QStringLiteral("Joueur   0 - 0   Ordinateur") << QStringList();
    QTest::newRow("deal") << clubsFromFive << QStringLiteral("d") << int(Form1::Command1) << dealt
                          << QStringList();
    QTest::newRow("card") << clubsFromFive << QStringLiteral("dc") << int(Form1::Command1) << third
                          << thirdNews;
    QTest::newRow("card from Terminé")
        << clubsFromFive << QStringLiteral("dtc") << int(Form1::Command3) << third << thirdNews;
    // The box tells the computer's second card, with both hands.
    QTest::newRow("bust") << clubsFromFive << QStringLiteral("dcc") << int(Form1::Command2)
                          << ordiAhead
                          << QStringList{QStringLiteral("Nouvelle carte 8 de trèfle, total 26.")};
    QTest::newRow("stand") << clubsFromFive << QStringLiteral("ds") << int(Form1::Command2)
                           << ordiAhead
                           << QStringList{
                                  QStringLiteral("L'ordi retourne 6 de carreau, total 16.")};
    // The fifth card is said by "Terminé" as it takes the focus; from "Terminé" it is news.
    const QStringList ordiTurn{QStringLiteral("L'ordi retourne 6 de carreau, total 16."),
                               QStringLiteral("L'ordi retourne As de pique, total 17.")};
    QTest::newRow("fifth card") << fiveSmall << QStringLiteral("dccc") << int(Form1::Command2)
                                << QStringLiteral("Joueur   1 - 0   Ordinateur") << ordiTurn;
    QTest::newRow("fifth card from Terminé")
        << fiveSmall << QStringLiteral("dtccc") << int(Form1::Command2)
        << QStringLiteral("Joueur   1 - 0   Ordinateur")
        << QStringList{QStringLiteral("Nouvelle carte 2 de carreau, total 19.")} + ordiTurn;
    QTest::newRow("new game in a deal")
        << clubsFromFive << QStringLiteral("dcn") << int(Form1::Command2)
        << QStringLiteral("Joueur   0 - 0   Ordinateur") << QStringList();
    QTest::newRow("new deal") << clubsFromFive + clubsFromFive << QStringLiteral("dsd")
                              << int(Form1::Command1) << dealt << QStringList();
}

// Whenever a button is enabled one holds the focus, drawn as keyboard focus, and it says
// what the player needs to hear; each card turned up is told once, as it appears.
void TestAccessibility::followTheDeal()
{
    QFETCH(QList<int>, codes);
    QFETCH(QString, steps);
    QFETCH(int, focused);
    QFETCH(QString, description);
    QFETCH(QStringList, news);

    TestForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.script(codes);
    play(form, steps, [&form] { form.told.clear(); });

    QPushButton *button = form.buttonWidget(Form1::Button(focused));
    QCOMPARE(QApplication::focusWidget(), button);
    QCOMPARE(button->accessibleDescription(), description);
    QCOMPARE(tableBrailled(form.centralWidget()), description);
    QStyleOptionButton option;
    option.initFrom(button);
    QVERIFY(option.state.testFlag(QStyle::State_HasFocus));
    QVERIFY(option.state.testFlag(QStyle::State_KeyboardFocusChange));
    QCOMPARE(form.told, news);

#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
    // Never seen: it has no size; the last news stays in view until the next handler, the text
    // of a label inside a notification with no name of its own, which a reader would braille.
    auto *widget = form.findChild<QWidget *>(QStringLiteral("news"));
    QVERIFY(widget);
    QCOMPARE(widget->size(), QSize(0, 0));
    QCOMPARE(widget->isVisible(), !news.isEmpty());
    QAccessibleInterface *notification = QAccessible::queryAccessibleInterface(widget);
    QCOMPARE(notification->role(), QAccessible::Notification);
    QCOMPARE(notification->text(QAccessible::Name), QString());
    QCOMPARE(notification->childCount(), 1);
    QCOMPARE(notification->child(0)->role(), QAccessible::StaticText);
    if (widget->isVisible())
        QCOMPARE(notification->child(0)->text(QAccessible::Name), news.last());
#endif
}

// The fifth card disables the focused "Voir carte suivante" and Qt gives the focus to
// "Terminé" at once, which a reader reads out in the computer's turn: with the fifth card.
void TestAccessibility::fifthCardSaidWhereTheFocusGoes()
{
    TestForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.deal(fiveSmall);
    QStringList seen;
    form.duringPause = [&form, &seen] {
        if (seen.isEmpty() && QApplication::focusWidget() == form.buttonWidget(Form1::Command3))
            seen << form.buttonWidget(Form1::Command3)->accessibleDescription();
    };
    for (int card = 3; card <= 5; ++card)
        form.buttonWidget(Form1::Command1)->click();
    QCOMPARE(seen, QStringList{QStringLiteral(
                       "Tes cartes As de trèfle, 2 de trèfle, 3 de trèfle, As de carreau, "
                       "2 de carreau, total 19. L'ordi montre 10 de carreau.")});
}

void TestAccessibility::outcomeBoxTellsWhyAndTheHands_data()
{
    QTest::addColumn<QList<int>>("codes");
    QTest::addColumn<int>("cards"); // the player takes, then stands
    QTest::addColumn<QString>("description");
    QTest::newRow("computer ahead")
        << clubsFromFive << 0
        << QStringLiteral("Tu as 11, l'ordi 16. Tes cartes 5 de trèfle, 6 de trèfle, total 11. "
                          "Cartes de l'ordi 10 de carreau, 6 de carreau, total 16.");
    QTest::newRow("player over 21")
        << clubsFromFive << 2
        << QStringLiteral("Tu dépasses 21 avec 26. Tes cartes 5 de trèfle, 6 de trèfle, "
                          "7 de trèfle, 8 de trèfle, total 26. Cartes de l'ordi 10 de carreau, "
                          "6 de carreau, total 16.");
    QTest::newRow("computer over 21")
        << ordiBusts << 0
        << QStringLiteral("L'ordi dépasse 21 avec 26. Tes cartes 10 de trèfle, 9 de trèfle, "
                          "total 19. Cartes de l'ordi 10 de carreau, 6 de carreau, "
                          "Dame de carreau, total 26.");
}

// The outcome box's OK is labelled by the box's title and prompt, and says why the deal ended,
// then both hands as they stand; the table's label, which Orca 43 brailles before the box,
// says the same account.
void TestAccessibility::outcomeBoxTellsWhyAndTheHands()
{
    QFETCH(QList<int>, codes);
    QFETCH(int, cards);
    QFETCH(QString, description);

    TestForm form;
    form.realBoxes = true;
    form.show();
    form.deal(codes);
    QStringList buttons;
    QString said;
    QString brailled;
    QString label;
    QString heading;
    BoxCloser closer([&](QMessageBox *box) {
        for (QAbstractButton *button : box->buttons())
            buttons.append(button->text());
        said = box->buttons().value(0)->accessibleDescription();
        label = labelRead(box->buttons().value(0));
        brailled = tableBrailled(form.centralWidget());
        heading = box->windowTitle() + u' ' + box->text();
        box->buttons().value(0)->click();
    });
    for (int i = 0; i < cards; ++i)
        form.Command1_Click();
    if (form.boxes.isEmpty())
        form.Command3_Click();
    QVERIFY2(closer.done(), closer.failure());
    QCOMPARE(buttons, QStringList{QStringLiteral("OK")});
    QCOMPARE(label, heading);
    QCOMPARE(said, description);
    QCOMPARE(brailled, description);
}

void TestAccessibility::enterPressesTheFocusedButton_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("keypad");
    QTest::addColumn<bool>("held"); // from before: only its repeats and its release come
    QTest::newRow("Return") << int(Qt::Key_Return) << false << false;
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << true << false;
    QTest::newRow("Return held") << int(Qt::Key_Return) << false << true;
    QTest::newRow("keypad Enter held") << int(Qt::Key_Enter) << true << true;
}

// Return and the keypad's Enter press the focused button as the space bar does: down with the
// key, clicked when it is let go; the repeats of a key held from before click nothing.
void TestAccessibility::enterPressesTheFocusedButton()
{
    QFETCH(int, key);
    QFETCH(bool, keypad);
    QFETCH(bool, held);

    TestForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.script(clubsFromFive);
    QWindow *window = form.windowHandle();
    const Qt::KeyboardModifiers modifiers = keypad ? Qt::KeypadModifier : Qt::NoModifier;
    const QString text = QStringLiteral("\r");
    const QList<bool> between{false, true, false};
    const QList<bool> dealing{true, false, true};
    QCOMPARE(QApplication::focusWidget(), form.buttonWidget(Form1::Command2));
    QTest::simulateEvent(window, true, key, modifiers, text, held);
    QCOMPARE(form.buttons(), between);
    QTest::simulateEvent(window, false, key, modifiers, text, false);
    QCOMPARE(form.buttons(), held ? between : dealing);
    if (held)
        return;
    // And a card, on the button that has the focus then.
    QTest::keyClick(window, Qt::Key(key), modifiers);
    QCOMPARE(int(form.PlayerShown), 3);
}

void TestAccessibility::readersCopiesOfAlt_data()
{
    QTest::addColumn<bool>("accessKey");
    QTest::newRow("Alt+N") << true;
    QTest::newRow("Alt alone") << false;
}

// A screen reader's key listener has Qt deliver a copy of each key event after the event
// itself, with no time of its own. After Alt+N the copies of Alt leave the menu bar alone;
// after Alt alone the menu bar keeps the keyboard.
void TestAccessibility::readersCopiesOfAlt()
{
    QFETCH(bool, accessKey);

    TestForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.script(clubsFromFive);
    QWindow *window = form.windowHandle();
    QTest::keyPress(window, Qt::Key_Alt, Qt::AltModifier);
    if (accessKey) {
        QTest::keyPress(window, Qt::Key_N, Qt::AltModifier);
        QTest::keyRelease(window, Qt::Key_N, Qt::AltModifier);
    }
    QTest::keyRelease(window, Qt::Key_Alt, Qt::AltModifier);
    QWidget *focused = QApplication::focusWidget();
    for (auto type : {QEvent::KeyPress, QEvent::KeyRelease})
        QCoreApplication::postEvent(window, new QKeyEvent(type, Qt::Key_Alt, Qt::AltModifier));
    QCoreApplication::processEvents();
    if (accessKey) {
        // Not even for the moment before the button is clicked.
        QVERIFY(QApplication::focusWidget() != form.menuBar());
        QTRY_COMPARE(form.buttons(), (QList<bool>{true, false, true}));
        QCOMPARE(QApplication::focusWidget(), form.buttonWidget(Form1::Command1));
    } else {
        QCOMPARE(focused, form.menuBar());
        QCOMPARE(QApplication::focusWidget(), form.menuBar());
    }
}

// Steps as in followTheDeal; the events of the last one are looked at.
void TestAccessibility::eventsOfTheDeal_data()
{
    QTest::addColumn<QList<int>>("codes");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QStringList>("news");
    // The totals' names after the last step; none where the label is empty.
    QTest::addColumn<QString>("ordiTotal");
    QTest::addColumn<QString>("playerTotal");

    const QStringList ordiTurn{QStringLiteral("L'ordi retourne 6 de carreau, total 16."),
                               QStringLiteral("L'ordi retourne As de pique, total 17.")};
    const QString ordiFirst = QStringLiteral("Total de l'ordi 10.");
    const QString ordiTwo = QStringLiteral("Total de l'ordi 16.");
    QTest::newRow("deal") << clubsFromFive << QStringLiteral("d") << QStringList() << ordiFirst
                          << QStringLiteral("Ton total 11.");
    QTest::newRow("card") << clubsFromFive << QStringLiteral("dc")
                          << QStringList{QStringLiteral("Nouvelle carte 7 de trèfle, total 18.")}
                          << ordiFirst << QStringLiteral("Ton total 18.");
    QTest::newRow("card from Terminé")
        << clubsFromFive << QStringLiteral("dtc")
        << QStringList{QStringLiteral("Nouvelle carte 7 de trèfle, total 18.")} << ordiFirst
        << QStringLiteral("Ton total 18.");
    QTest::newRow("bust") << clubsFromFive << QStringLiteral("dcc")
                          << QStringList{QStringLiteral("Nouvelle carte 8 de trèfle, total 26.")}
                          << ordiTwo << QStringLiteral("Ton total 26.");
    QTest::newRow("stand") << clubsFromFive << QStringLiteral("ds")
                           << QStringList{QStringLiteral("L'ordi retourne 6 de carreau, total 16.")}
                           << ordiTwo << QStringLiteral("Ton total 11.");
    QTest::newRow("fifth card") << fiveSmall << QStringLiteral("dccc") << ordiTurn
                                << QStringLiteral("Total de l'ordi 17.")
                                << QStringLiteral("Ton total 19.");
    QTest::newRow("fifth card from Terminé")
        << fiveSmall << QStringLiteral("dtccc")
        << QStringList{QStringLiteral("Nouvelle carte 2 de carreau, total 19.")} + ordiTurn
        << QStringLiteral("Total de l'ordi 17.") << QStringLiteral("Ton total 19.");
    QTest::newRow("new game") << clubsFromFive << QStringLiteral("dcn") << QStringList()
                              << QString() << QString();
}

// What the window sends a screen reader, as Qt's recording of accessibility events sees it:
// each card's news goes out once, by the channel of the Qt it runs on; a focused button's
// description never changes for news just told; the totals and the places carry their names.
void TestAccessibility::eventsOfTheDeal()
{
    QFETCH(QList<int>, codes);
    QFETCH(QString, steps);
    QFETCH(QStringList, news);
    QFETCH(QString, ordiTotal);
    QFETCH(QString, playerTotal);

    // Qt sends accessibility events only where a platform has accessibility on: X11 with the
    // accessibility bus, as the real-window desktop gives it.
    if (!QAccessible::isActive())
        QSKIP("accessibility is off on this platform: run under the real-window desktop");
    TestForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.script(codes);
    play(form, steps.chopped(1));
    forgetEvents();
    newsSent.clear();
    QWidget *focusedBefore = QApplication::focusWidget();
    const QString descriptionBefore = focusedBefore->accessibleDescription();
    play(form, steps.right(1));
    QWidget *focused = QApplication::focusWidget();

    QList<QObject *> described;
    for (const QAccessibleEvent *event : QTestAccessibility::events())
        if (event->type() == QAccessible::DescriptionChanged)
            described << event->object();
    QCOMPARE(newsSent, news);
    // From Qt 6.8 a changed description goes out with its text, which a reader speaks on the
    // focused button: with news just told it would be said twice. Before, the object alone
    // went out, which readers do not speak but a reader that keeps descriptions reads anew.
    if (qtSendsChangesWithTheirText && !news.isEmpty())
        QVERIFY2(!described.contains(focused),
                 "the focused button's description changed with news just told");
    if (!qtSendsChangesWithTheirText && focused == focusedBefore &&
        focused->accessibleDescription() != descriptionBefore)
        QVERIFY2(described.contains(focused),
                 "the bridge was not told that the focused button's description changed");

    const auto name = [](QWidget *widget, QAccessible::Text text) {
        return QAccessible::queryAccessibleInterface(widget)->text(text);
    };
    QCOMPARE(name(form.labelWidget(Form1::Label1(0)), QAccessible::Name), ordiTotal);
    QCOMPARE(name(form.labelWidget(Form1::Label1(23)), QAccessible::Name), playerTotal);
    const QStringList owners{
        QStringLiteral("Carte 1 de l'ordi"), QStringLiteral("Carte 2 de l'ordi"),
        QStringLiteral("Carte 3 de l'ordi"), QStringLiteral("Carte 4 de l'ordi"),
        QStringLiteral("Carte 5 de l'ordi"), QStringLiteral("Ta carte 1"),
        QStringLiteral("Ta carte 2"),        QStringLiteral("Ta carte 3"),
        QStringLiteral("Ta carte 4"),        QStringLiteral("Ta carte 5")};
    for (int place = 1; place <= 10; ++place) {
        QWidget *widget = form.placeWidget(place);
        QCOMPARE(name(widget, QAccessible::Name), form.shownName(place));
        QCOMPARE(name(widget, QAccessible::Description), owners[place - 1]);
    }
}

void TestAccessibility::boxesSendNoTextlessTextEvents_data()
{
    QTest::addColumn<bool>("quit"); // the quit box, declined; else the outcome of a stand
    QTest::newRow("outcome") << false;
    QTest::newRow("quit") << true;
}

// A box tells a reader nothing as text that it cannot read as text: Qt's bridge drops such an
// event and, from Qt 6.8, warns of it on the output.
void TestAccessibility::boxesSendNoTextlessTextEvents()
{
    QFETCH(bool, quit);

    if (!QAccessible::isActive())
        QSKIP("accessibility is off on this platform: run under the real-window desktop");
    TestForm form;
    form.realBoxes = true;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.deal(clubsFromFive);
    textlessSent.clear();
    QString title;
    BoxCloser closer([&title](QMessageBox *box) {
        title = box->windowTitle();
        box->escapeButton()->click();
    });
    if (quit)
        form.quitAction()->trigger();
    else
        form.Command3_Click();
    QVERIFY2(closer.done(), closer.failure());
    QCOMPARE(title, quit ? QStringLiteral("Sale battard !") : QStringLiteral("Dommage !"));
    QCOMPARE(textlessSent, QStringList());
}

// Any warning fails the test that caused it.
void TestAccessibility::init()
{
    failOnEveryWarning();
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
