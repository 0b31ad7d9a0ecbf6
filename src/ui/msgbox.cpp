#include "form1.h"

#include <QMessageBox>
#include <QPushButton>

// A modal box in the Windows message-box numbering the game speaks: buttons 0 (OK) or 4 (Yes
// and No), icon 16, 32, 48 or 64, 256 for the second button as the default; the result is
// 1 (OK), 6 (Yes) or 7 (No). The button texts are French whatever the system's language.
int Form1::MsgBox(const QString &prompt, int style, const QString &title)
{
    constexpr int YesNo = 4;
    constexpr int SecondDefault = 256;

    QMessageBox box(this);
    box.setWindowTitle(title);
    box.setTextFormat(Qt::PlainText);
    box.setText(prompt);
    switch (style & 0x70) {
    case 16:
        box.setIcon(QMessageBox::Critical);
        break;
    case 32:
        box.setIcon(QMessageBox::Question);
        break;
    case 48:
        box.setIcon(QMessageBox::Warning);
        break;
    case 64:
        box.setIcon(QMessageBox::Information);
        break;
    }

    QPushButton *yes = nullptr;
    QPushButton *no = nullptr;
    QPushButton *ok = nullptr;
    if ((style & 0x0F) == YesNo) {
        yes = box.addButton(QStringLiteral("&Oui"), QMessageBox::YesRole);
        no = box.addButton(QStringLiteral("&Non"), QMessageBox::NoRole);
        box.setDefaultButton((style & 0x300) == SecondDefault ? no : yes);
        box.setEscapeButton(no);
    } else {
        ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        box.setDefaultButton(ok);
        box.setEscapeButton(ok);
        ok->setAccessibleDescription(handsOnTable());
    }

    box.exec();
    if (box.clickedButton() == yes && yes)
        return 6;
    if (box.clickedButton() == no && no)
        return 7;
    return 1;
}
