#include "accessibility.h"
#include "cardpictures.h"
#include "form1.h"
#include "texts.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QLabel>
#include <QPushButton>

namespace Spoken
{

QString playerTurn(const QStringList &player, int playerTotal, const QStringList &ordi)
{
    return QStringLiteral("Tes cartes %1, total %2. L'ordi montre %3.")
        .arg(player.join(QStringLiteral(", ")))
        .arg(playerTotal)
        .arg(ordi.join(QStringLiteral(", ")));
}

QString newCard(const QString &card, int playerTotal)
{
    return QStringLiteral("Nouvelle carte %1, total %2.").arg(card).arg(playerTotal);
}

QString ordiCard(const QString &card, int ordiTotal)
{
    return QStringLiteral("L'ordi retourne %1, total %2.").arg(card).arg(ordiTotal);
}

QString settlement(const QStringList &player, int playerTotal, const QStringList &ordi,
                   int ordiTotal)
{
    QString why;
    if (playerTotal > 21)
        why = QStringLiteral("Tu dépasses 21 avec %1.").arg(playerTotal);
    else if (ordiTotal > 21)
        why = QStringLiteral("L'ordi dépasse 21 avec %1.").arg(ordiTotal);
    else if (playerTotal == ordiTotal)
        // Said here too: a reader may leave out a box's prompt as short as "Egalité !".
        why = QStringLiteral("Egalité à %1.").arg(playerTotal);
    else
        why = QStringLiteral("Tu as %1, l'ordi %2.").arg(playerTotal).arg(ordiTotal);
    return why + QStringLiteral(" Tes cartes %1, total %2. Cartes de l'ordi %3, total %4.")
                     .arg(player.join(QStringLiteral(", ")))
                     .arg(playerTotal)
                     .arg(ordi.join(QStringLiteral(", ")))
                     .arg(ordiTotal);
}

QString total(bool ordi, int total)
{
    return (ordi ? QStringLiteral("Total de l'ordi %1") : QStringLiteral("Ton total %1"))
        .arg(total);
}

QString placeOwner(int place)
{
    return place <= 5 ? QStringLiteral("Carte %1 de l'ordi").arg(place)
                      : QStringLiteral("Ta carte %1").arg(place - 5);
}

} // namespace Spoken

namespace
{

#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
// Qt before 6.8 has no announcements, and it reports a changed name or description with the
// object instead of the new text, which readers then do not speak; a notification coming
// into view they read out at once.
QAccessibleInterface *newsInterface(const QString &, QObject *object)
{
    if (object && object->isWidgetType() && object->objectName() == u"news")
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Notification);
    return nullptr;
}
#endif

// Since Qt 6.8 a changed description goes out with its text, and a reader speaks it at once on
// the focused widget. Where the news has just told the same, the change is kept from the
// reader, which reads the description afresh when the focus comes back. Older Qt sends no
// text, and readers say nothing of the change.
void describe(QPushButton *button, const QString &description, bool told)
{
    if (button->accessibleDescription() == description)
        return;
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    if (told && button->hasFocus()) {
        const QAccessible::UpdateHandler previous =
            QAccessible::installUpdateHandler([](QAccessibleEvent *) {});
        button->setAccessibleDescription(description);
        QAccessible::installUpdateHandler(previous);
        return;
    }
#else
    Q_UNUSED(told);
#endif
    button->setAccessibleDescription(description);
}

} // namespace

// The places say whose they are beside what they show, which stays their name; the total
// labels' names say whose total they show, for a reader that reviews the window row by row.
void Form1::describeControls()
{
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
    // Once per program, for every window it makes.
    static const bool newsKnown = (QAccessible::installFactory(newsInterface), true);
    Q_UNUSED(newsKnown);
    // Never seen: no size, and no text of its own.
    m_news = new QWidget(centralWidget());
    m_news->setObjectName(QStringLiteral("news"));
    m_news->setGeometry(0, 0, 0, 0);
    m_news->hide();
#endif
    for (int place = 1; place <= 10; ++place)
        m_image1[place]->setAccessibleDescription(Spoken::placeOwner(place));
}

// A total label's name follows its text; an empty label has no name.
void Form1::nameTotal(Label label)
{
    QLabel *widget = labelWidget(label);
    const QString name =
        widget->text().isEmpty() ? QString() : Spoken::total(label == Label1_0, totalShown(label));
    if (widget->accessibleName() != name)
        widget->setAccessibleName(name);
}

void Form1::tell(const QString &news)
{
    m_newsTold = true;
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    QAccessibleAnnouncementEvent event(this, news);
    QAccessible::updateAccessibility(&event);
#else
    m_news->hide();
    m_news->setAccessibleName(news);
    m_news->show();
#endif
}

// Old news is out of view at the start of the next handler, so that a reader never finds it.
void Form1::forgetNews()
{
    m_newsTold = false;
    if (m_news)
        m_news->hide();
}

// The card just turned up, told as it appears: the player's third to fifth, and the
// computer's second to fifth in its turn. On a bust the box tells the computer's second card
// with the hands; the deal's cards are told by the button that takes the focus, and so is a
// fifth card that leaves the player in the game from the focused "Voir carte suivante": that
// button goes off, and a reader would cut the news short for the button taking the focus.
void Form1::tellTurnedUp(const QString &side)
{
    auto name = [](std::uint8_t card) {
        return CardPictures::accessibleName(CardPictureId(card).toInt());
    };
    const bool focusPassesOn =
        PlayerShown == 5 && PlayerTotals[5] <= 21 && m_command[Command1]->hasFocus();
    if (side == texts::Player && PlayerShown >= 3 && !focusPassesOn)
        tell(Spoken::newCard(name(PlayerCards[PlayerShown]), PlayerTotals[PlayerShown]));
    if (side == texts::Ordi && OrdiShown >= 2 && totalShown(Label1(23)) <= 21)
        tell(Spoken::ordiCard(name(OrdiCards[OrdiShown]), OrdiTotals[OrdiShown]));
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

// The buttons say the table as it stands: the hands in a deal, the score between deals.
// Returns whether a deal is going on.
bool Form1::describeButtons()
{
    const bool dealing = enabled(Command1) || enabled(Command3);
    const QString news = dealing
                             ? Spoken::playerTurn(faceUpNames(texts::Player),
                                                  totalShown(Label1(23)), faceUpNames(texts::Ordi))
                             : QString();
    describe(m_command[Command1], news, m_newsTold);
    describe(m_command[Command3], news, m_newsTold);
    describe(m_command[Command2], text(Label2), m_newsTold);
    return dealing;
}

QString Form1::settlementOnTable() const
{
    return Spoken::settlement(faceUpNames(texts::Player), totalShown(Label1(23)),
                              faceUpNames(texts::Ordi), totalShown(Label1(0)));
}

// After every handler: an enabled button holds the focus, drawn, and the button says what the
// player needs to hear there. The handlers' own enabling and disabling come first, untouched:
// disabling the focused button drops the focus when no other is enabled yet.
void Form1::followDeal()
{
    QPushButton *focused = qobject_cast<QPushButton *>(focusWidget());
    const bool dealing = describeButtons();

    // In a deal the focus stays where the player put it, while that button is enabled. A
    // button that takes the focus is read out with its description.
    QPushButton *target = m_command[Command2];
    if (dealing)
        target = focused && focused->isEnabled()
                     ? focused
                     : m_command[enabled(Command1) ? Command1 : Command3];
    setAttribute(Qt::WA_KeyboardFocusChange);
    target->setFocus(Qt::OtherFocusReason);
}
