#include "boxcloser.h"
#include "form1.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QTest>

// The box speaks the Windows numbering: 0 OK or 4 Yes/No, plus 32 or 48 for the icon, plus
// 256 for the second button as the default; the result is 1, 6 or 7.
class TestMsgBox : public QObject
{
    Q_OBJECT

private slots:
    void styles_data();
    void styles();
};

void TestMsgBox::styles_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QString>("defaultButton");
    QTest::addColumn<QKeyCombination>("key");
    QTest::addColumn<int>("result");

    const QStringList ok{QStringLiteral("OK")};
    const QStringList yesNo{QStringLiteral("&Oui"), QStringLiteral("&Non")};
    const QString oui = QStringLiteral("&Oui");
    const QString non = QStringLiteral("&Non");
    const QKeyCombination enter(Qt::Key_Return);
    const QKeyCombination escape(Qt::Key_Escape);

    QTest::newRow("48, Enter") << 48 << int(QMessageBox::Warning) << ok << ok[0] << enter << 1;
    QTest::newRow("0, Escape") << 0 << int(QMessageBox::NoIcon) << ok << ok[0] << escape << 1;
    QTest::newRow("292, Enter is No")
        << 292 << int(QMessageBox::Question) << yesNo << non << enter << 7;
    QTest::newRow("292, Escape") << 292 << int(QMessageBox::Question) << yesNo << non << escape
                                 << 7;
    QTest::newRow("292, Alt+O") << 292 << int(QMessageBox::Question) << yesNo << non
                                << QKeyCombination(Qt::AltModifier, Qt::Key_O) << 6;
    QTest::newRow("292, Alt+N") << 292 << int(QMessageBox::Question) << yesNo << non
                                << QKeyCombination(Qt::AltModifier, Qt::Key_N) << 7;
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
    QFETCH(QKeyCombination, key);
    QFETCH(int, result);

    Form1 form;
    form.show();
    QString title, prompt, shownDefault;
    QStringList shownButtons;
    int shownIcon = -1;
    const auto closer = armBoxCloser([&](QMessageBox *box) {
        title = box->windowTitle();
        prompt = box->text();
        shownIcon = box->icon();
        for (QAbstractButton *button : box->buttons())
            shownButtons << button->text();
        if (box->defaultButton())
            shownDefault = box->defaultButton()->text();
        QTest::keyClick(box, key.key(), key.keyboardModifiers());
    });

    QCOMPARE(form.MsgBox(QStringLiteral("Egalité !"), style, QStringLiteral("Ouf !")), result);
    QCOMPARE(title, QStringLiteral("Ouf !"));
    QCOMPARE(prompt, QStringLiteral("Egalité !"));
    QCOMPARE(shownIcon, icon);
    QCOMPARE(shownButtons, buttons);
    QCOMPARE(shownDefault, defaultButton);
}

QTEST_MAIN(TestMsgBox)
#include "tst_msgbox.moc"
