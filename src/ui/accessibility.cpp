#include "accessibility.h"
#include "cardpictures.h"
#include "form1.h"
#include "texts.h"

#include <QAccessibleWidget>
#include <QLabel>
#include <QPushButton>

namespace Spoken
{

QString playerTurn(const QStringList &player, int playerTotal, const QStringList &ordi)
{
    return QStringLiteral("Tes cartes : %1. Total : %2. L'ordi montre : %3.")
        .arg(player.join(QStringLiteral(", ")))
        .arg(playerTotal)
        .arg(ordi.join(QStringLiteral(", ")));
}

QString hands(const QStringList &ordi, int ordiTotal, const QStringList &player, int playerTotal)
{
    return QStringLiteral("L'ordi : %1, total %2. Toi : %3, total %4.")
        .arg(ordi.join(QStringLiteral(", ")))
        .arg(ordiTotal)
        .arg(player.join(QStringLiteral(", ")))
        .arg(playerTotal);
}

QString newCard(const QString &card, int playerTotal)
{
    return QStringLiteral("Nouvelle carte : %1. Total : %2.").arg(card).arg(playerTotal);
}

QString placeOwner(int place)
{
    return place <= 5 ? QStringLiteral("Carte %1 de l'ordi").arg(place)
                      : QStringLiteral("Ta carte %1").arg(place - 5);
}

} // namespace Spoken

namespace
{

// Qt 6.4 reports a changed name or description with the object instead of the new text, and
// Orca 43 then says nothing; a notification coming into view it reads out at once.
QAccessibleInterface *newsInterface(const QString &, QObject *object)
{
    if (object && object->isWidgetType() && object->objectName() == u"news")
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Notification);
    return nullptr;
}

} // namespace

// The labels and places say whose they are beside what they show, which stays their name.
void Form1::describeControls()
{
    // Once per program, for every window it makes.
    static const bool newsKnown = (QAccessible::installFactory(newsInterface), true);
    Q_UNUSED(newsKnown);
    // Never seen: no size, and no text of its own.
    m_news = new QWidget(centralWidget());
    m_news->setObjectName(QStringLiteral("news"));
    m_news->setGeometry(0, 0, 0, 0);
    m_news->hide();

    labelWidget(Label1(0))->setAccessibleDescription(QStringLiteral("Total de l'ordi"));
    labelWidget(Label1(23))->setAccessibleDescription(QStringLiteral("Ton total"));
    for (int place = 1; place <= 10; ++place)
        m_image1[place]->setAccessibleDescription(Spoken::placeOwner(place));
}

QStringList Form1::faceUpNames(const QString &side) const
{
    const bool ordi = side == texts::Ordi;
    const int shown = ordi ? OrdiShown : PlayerShown;
    QStringList names;
    for (int i = 1; i <= shown; ++i)
        names.append(CardPictures::accessibleName(
            CardPictureId(ordi ? OrdiCards[i] : PlayerCards[i]).toInt()));
    return names;
}

QString Form1::handsOnTable() const
{
    return Spoken::hands(faceUpNames(texts::Ordi), totalShown(Label1(0)),
                         faceUpNames(texts::Player), totalShown(Label1(23)));
}

// After every handler: an enabled button holds the focus, drawn, and the button says what the
// player needs to hear there. The handlers' own enabling and disabling come first, untouched:
// disabling the focused button drops the focus when no other is enabled yet.
void Form1::followDeal()
{
    QPushButton *focused = qobject_cast<QPushButton *>(focusWidget());
    const bool dealing = enabled(Command1) || enabled(Command3);
    const QStringList player = faceUpNames(texts::Player);
    const QString news =
        dealing ? Spoken::playerTurn(player, totalShown(Label1(23)), faceUpNames(texts::Ordi))
                : QString();
    const bool newCard =
        dealing && !player.isEmpty() && m_command[Command1]->accessibleDescription() != news;

    // Set only what differs: each change is an event for the screen reader.
    auto describe = [this](Button button, const QString &description) {
        if (m_command[button]->accessibleDescription() != description)
            m_command[button]->setAccessibleDescription(description);
    };
    describe(Command1, news);
    describe(Command3, news);
    describe(Command2, text(Label2));

    // In a deal the focus stays where the player put it, while that button is enabled.
    QPushButton *target = m_command[Command2];
    if (dealing)
        target = focused && focused->isEnabled()
                     ? focused
                     : m_command[enabled(Command1) ? Command1 : Command3];
    // A button that takes the focus is read out with its description; one that keeps it has
    // the new card told as a notification, out of view again at the next handler so that a
    // reader never finds old news there.
    m_news->hide();
    if (newCard && target == focused && focused->hasFocus()) {
        m_news->setAccessibleName(Spoken::newCard(player.last(), totalShown(Label1(23))));
        m_news->show();
    }
    setAttribute(Qt::WA_KeyboardFocusChange);
    target->setFocus(Qt::OtherFocusReason);
}
