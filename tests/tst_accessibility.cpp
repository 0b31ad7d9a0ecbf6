#include "accessibility.h"
#include "boxcloser.h"
#include "testform.h"

#include <QAccessible>
#include <QLabel>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QTest>

namespace
{

// The fixture deal: the computer 10 and 6 of diamonds (16), the player the clubs from 5 up.
const QList<int> clubsFromFive{23, 19, 2, 3, 4, 5, 6, 7, 8, 9};
// The player's five cards make 19, and the computer's ace of spades stops it at 17.
const QList<int> fiveSmall{23, 19, 40, 41, 42, 1, 2, 3, 14, 15};

} // namespace

class TestAccessibility : public QObject
{
    Q_OBJECT

private slots:
    void texts_data();
    void texts();
    void followTheDeal_data();
    void followTheDeal();
    void outcomeBoxTellsTheHands_data();
    void outcomeBoxTellsTheHands();
};

void TestAccessibility::texts_data()
{
    QTest::addColumn<QString>("said");
    QTest::addColumn<QString>("expected");

    QTest::newRow("player's turn")
        << Spoken::playerTurn({QStringLiteral("3 de trèfle"), QStringLiteral("5 de pique"),
                               QStringLiteral("7 de pique")},
                              15, {QStringLiteral("10 de cœur")})
        << QStringLiteral("Tes cartes : 3 de trèfle, 5 de pique, 7 de pique. Total : 15. "
                          "L'ordi montre : 10 de cœur.");
    QTest::newRow("both hands")
        << Spoken::hands({QStringLiteral("10 de cœur"), QStringLiteral("7 de pique")}, 17,
                         {QStringLiteral("As de trèfle"), QStringLiteral("Dame de carreau")}, 21)
        << QStringLiteral("L'ordi : 10 de cœur, 7 de pique, total 17. "
                          "Toi : As de trèfle, Dame de carreau, total 21.");
    QTest::newRow("new card") << Spoken::newCard(QStringLiteral("Roi de cœur"), 25)
                              << QStringLiteral("Nouvelle carte : Roi de cœur. Total : 25.");
    QTest::newRow("place 1") << Spoken::placeOwner(1) << QStringLiteral("Carte 1 de l'ordi");
    QTest::newRow("place 5") << Spoken::placeOwner(5) << QStringLiteral("Carte 5 de l'ordi");
    QTest::newRow("place 6") << Spoken::placeOwner(6) << QStringLiteral("Ta carte 1");
    QTest::newRow("place 10") << Spoken::placeOwner(10) << QStringLiteral("Ta carte 5");

    // The window made once for the rows below, living as long as the test program.
    static TestForm form;
    QTest::newRow("Label1(0)") << form.labelWidget(Form1::Label1(0))->accessibleDescription()
                               << QStringLiteral("Total de l'ordi");
    QTest::newRow("Label1(23)") << form.labelWidget(Form1::Label1(23))->accessibleDescription()
                                << QStringLiteral("Ton total");
    QTest::newRow("Image1(2)") << form.placeWidget(2)->accessibleDescription()
                               << QStringLiteral("Carte 2 de l'ordi");
    QTest::newRow("Image1(9)") << form.placeWidget(9)->accessibleDescription()
                               << QStringLiteral("Ta carte 4");
}

void TestAccessibility::texts()
{
    QFETCH(QString, said);
    QFETCH(QString, expected);
    QCOMPARE(said, expected);
}

// Steps, by the player's means: d deals (the click on "Nouvelle donne"), c takes a card, s
// stands, n starts a new game from the menu, t puts the focus on "Terminé".
void TestAccessibility::followTheDeal_data()
{
    QTest::addColumn<QList<int>>("codes");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<int>("focused");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("notified"); // by the last step, empty for none

    const QString dealt = QStringLiteral(
        "Tes cartes : 5 de trèfle, 6 de trèfle. Total : 11. L'ordi montre : 10 de carreau.");
    const QString third = QStringLiteral("Tes cartes : 5 de trèfle, 6 de trèfle, 7 de trèfle. "
                                         "Total : 18. L'ordi montre : 10 de carreau.");
    const QString thirdNews = QStringLiteral("Nouvelle carte : 7 de trèfle. Total : 18.");
    const QString ordiAhead = QStringLiteral("Joueur   0 - 1   Ordinateur");

    QTest::newRow("start") << clubsFromFive << QString() << int(Form1::Command2)
                           << QStringLiteral("Joueur   0 - 0   Ordinateur") << QString();
    QTest::newRow("deal") << clubsFromFive << QStringLiteral("d") << int(Form1::Command1) << dealt
                          << QString();
    QTest::newRow("card") << clubsFromFive << QStringLiteral("dc") << int(Form1::Command1) << third
                          << thirdNews;
    QTest::newRow("card from Terminé")
        << clubsFromFive << QStringLiteral("dtc") << int(Form1::Command3) << third << thirdNews;
    QTest::newRow("bust") << clubsFromFive << QStringLiteral("dcc") << int(Form1::Command2)
                          << ordiAhead << QString();
    QTest::newRow("stand") << clubsFromFive << QStringLiteral("ds") << int(Form1::Command2)
                           << ordiAhead << QString();
    QTest::newRow("fifth card") << fiveSmall << QStringLiteral("dccc") << int(Form1::Command2)
                                << QStringLiteral("Joueur   1 - 0   Ordinateur") << QString();
    QTest::newRow("new game in a deal")
        << clubsFromFive << QStringLiteral("dcn") << int(Form1::Command2)
        << QStringLiteral("Joueur   0 - 0   Ordinateur") << QString();
    QTest::newRow("new deal") << clubsFromFive + clubsFromFive << QStringLiteral("dsd")
                              << int(Form1::Command1) << dealt << QString();
}

// Whenever a button is enabled one holds the focus, drawn as keyboard focus, and it says
// what the player needs to hear; a card that leaves the focus where it was is notified.
void TestAccessibility::followTheDeal()
{
    QFETCH(QList<int>, codes);
    QFETCH(QString, steps);
    QFETCH(int, focused);
    QFETCH(QString, description);
    QFETCH(QString, notified);

    TestForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.script(codes);
    auto *news = form.findChild<QWidget *>(QStringLiteral("news"));
    QVERIFY(news);
    for (const QChar step : steps) {
        switch (step.toLatin1()) {
        case 'd':
            form.buttonWidget(Form1::Command2)->click();
            break;
        case 'c':
            form.buttonWidget(Form1::Command1)->click();
            break;
        case 's':
            form.buttonWidget(Form1::Command3)->click();
            break;
        case 't':
            form.buttonWidget(Form1::Command3)->setFocus();
            break;
        case 'n':
            form.newGameAction()->trigger();
            break;
        }
    }

    QPushButton *button = form.buttonWidget(Form1::Button(focused));
    QCOMPARE(QApplication::focusWidget(), button);
    QCOMPARE(button->accessibleDescription(), description);
    QStyleOptionButton option;
    option.initFrom(button);
    QVERIFY(option.state.testFlag(QStyle::State_HasFocus));
    QVERIFY(option.state.testFlag(QStyle::State_KeyboardFocusChange));

    // Never seen: it has no size.
    QCOMPARE(news->size(), QSize(0, 0));
    QCOMPARE(news->isVisible(), !notified.isEmpty());
    if (news->isVisible())
        QCOMPARE(news->accessibleName(), notified);
    QCOMPARE(QAccessible::queryAccessibleInterface(news)->role(), QAccessible::Notification);
}

void TestAccessibility::outcomeBoxTellsTheHands_data()
{
    QTest::addColumn<bool>("bust");
    QTest::addColumn<QString>("description");
    QTest::newRow("stand") << false
                           << QStringLiteral("L'ordi : 10 de carreau, 6 de carreau, total 16. "
                                             "Toi : 5 de trèfle, 6 de trèfle, total 11.");
    QTest::newRow("bust") << true
                          << QStringLiteral("L'ordi : 10 de carreau, 6 de carreau, total 16. "
                                            "Toi : 5 de trèfle, 6 de trèfle, 7 de trèfle, "
                                            "8 de trèfle, total 26.");
}

// The outcome box's OK says both hands as they stand when it comes up.
void TestAccessibility::outcomeBoxTellsTheHands()
{
    QFETCH(bool, bust);
    QFETCH(QString, description);

    TestForm form;
    form.realBoxes = true;
    form.show();
    form.deal(clubsFromFive);
    QStringList buttons;
    QString said;
    const auto closer = armBoxCloser([&](QMessageBox *box) {
        for (QAbstractButton *button : box->buttons())
            buttons.append(button->text());
        said = box->buttons().value(0)->accessibleDescription();
        box->buttons().value(0)->click();
    });
    if (bust) {
        form.Command1_Click();
        form.Command1_Click();
    } else {
        form.Command3_Click();
    }
    QCOMPARE(buttons, QStringList{QStringLiteral("OK")});
    QCOMPARE(said, description);
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
