#include "cardpictures.h"
#include "form1.h"
#include "spoken.h"
#include "texts.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <iterator>

// What a screen reader is told of the table. A reader speaks a change only on the focused
// widget, so the state of a deal goes there, as the description of a button, and each card
// turned up is told as news when it appears (newsannounced.cpp or newsnotified.cpp is the
// channel). The window follows the table wherever the game lets the player see it: before a
// pause, before a box, and once a handler is done, when the keyboard focus goes where the
// player needs it too. What the reader has been told is kept in Form1's m_reader (reader.h).

namespace
{

// The table as a reader's braille shows it before the focused control. Orca 43 brailles a
// focused button as its name alone, after the names of its containers; of a container of no
// role of its own (a filler) it brailles the label it is labelled by, and it never speaks a
// filler. So the window's client area, a filler, is labelled by a label never seen, which holds
// the table as it stands (the hand, the score, or the account at the end of a deal): braille
// puts it on the focused line, and speech goes on as before. The label is the client's child
// named "table".
class TableInterface : public QAccessibleWidget
{
public:
    explicit TableInterface(QWidget *client) : QAccessibleWidget(client, QAccessible::Client) {}

    QList<QPair<QAccessibleInterface *, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override
    {
        auto found = QAccessibleWidget::relations(match);
        if (match & QAccessible::Label)
            if (QWidget *label = tableLabel(*widget()))
                found.append({QAccessible::queryAccessibleInterface(label), QAccessible::Label});
        return found;
    }

    static QLabel *tableLabel(const QWidget &client)
    {
        return client.findChild<QLabel *>(QStringLiteral("table"), Qt::FindDirectChildrenOnly);
    }
};

QAccessibleInterface *tableInterface(const QString &, QObject *object)
{
    if (object && object->isWidgetType())
        if (auto *client = static_cast<QWidget *>(object); TableInterface::tableLabel(*client))
            return new TableInterface(client);
    return nullptr;
}

// A box is an alert of no name or text of its own: its buttons say its title and prompt (see
// labelButtons), and a reader would say them first with the box. Qt's own interface names a box
// that has no name by its prompt.
QAccessibleInterface *boxInterface(const QString &, QObject *object)
{
    if (auto *box = qobject_cast<QMessageBox *>(object))
        return new QAccessibleWidget(box, QAccessible::AlertMessage);
    return nullptr;
}

// A label of `text` no one sees: no size, and hidden. A reader reads it only as the label of
// another.
QLabel *unseenLabel(QWidget *parent, const QString &text = QString())
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(0, 0, 0, 0);
    label->hide();
    return label;
}

// The table's label says `table`; a reader hears nothing of it, as it is never in view.
void sayTable(const QWidget &client, const QString &table)
{
    if (QLabel *label = TableInterface::tableLabel(client); label->text() != table)
        label->setText(table);
}

// Where the reader is about to read the description afresh, or has just heard the same as
// news, the change is kept from it; a change that goes out with its text is read out at once
// on the focused widget.
void describe(QPushButton *button, const QString &description, bool muted, bool carriesText)
{
    if (button->accessibleDescription() == description)
        return;
    if (carriesText && muted && button->hasFocus()) {
        const QAccessible::UpdateHandler previous =
            QAccessible::installUpdateHandler([](QAccessibleEvent *) {});
        button->setAccessibleDescription(description);
        QAccessible::installUpdateHandler(previous);
        return;
    }
    button->setAccessibleDescription(description);
}

// The cards newly face up: what `now` shows beyond `before`, if it is the same hand grown.
// A new deal, a new game or the same again has none.
QStringList turnedUp(const QStringList &before, const QStringList &now)
{
    if (before.isEmpty() || now.size() <= before.size() || now.mid(0, before.size()) != before)
        return {};
    return now.mid(before.size());
}

// A reader's braille may show the focused button alone, as its label, name, role and
// description, and nothing of the box around it (Orca 48 does). So each button of a box is
// labelled by the box's title and prompt, in a label beside it that is never seen, and a reader
// says and shows them with the button. The prompt shown labels the last button, so that a
// reader does not read it again as a text of the box's own.
void labelButtons(QMessageBox &box)
{
    const QString says = box.windowTitle() + u' ' + box.text();
    for (QAbstractButton *button : box.buttons())
        unseenLabel(button->parentWidget(), says)->setBuddy(button);
    if (auto *prompt = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label")))
        prompt->setBuddy(box.buttons().constLast());
}

} // namespace

// What a reader needs from the start: the channel for news; the places saying whose they are
// beside what they show, which is their name (the total labels' names, set as the table is
// followed, say whose total they show, for a reader that reviews the window row by row); and
// a watch on the focus passing to another button while a handler runs.
void Form1::setUpReader()
{
    setUpNews();
    unseenLabel(centralWidget())->setObjectName(QStringLiteral("table"));
    // Once per program, for every window it makes; an interface the client already had is
    // made again by the factory.
    static const bool known = (QAccessible::installFactory(tableInterface),
                               QAccessible::installFactory(boxInterface), true);
    Q_UNUSED(known);
    if (QAccessibleInterface *client = QAccessible::queryAccessibleInterface(centralWidget());
        client && !dynamic_cast<TableInterface *>(client))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(client));
    for (int place = 1; place <= 10; ++place)
        m_image1[place]->setAccessibleDescription(Spoken::placeOwner(place));
    // Disabling the focused button passes the focus on at once, and a reader reads out the
    // button that takes it, with its description.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (m_handling &&
            std::find(std::begin(m_command), std::end(m_command), now) != std::end(m_command))
            m_reader.focusPassed = true;
    });
}

// In steps: old news put away, the totals and the places named, the cards turned up told, and
// the buttons described with the table as it now stands.
void Form1::followTable()
{
    if (m_reader.oldNews) {
        putNewsAway();
        m_reader.oldNews = false;
    }
    nameTotalsAndPlaces();
    const QStringList player = faceUpNames(texts::Player);
    const QStringList ordi = faceUpNames(texts::Ordi);
    const bool told = tellCardsTurnedUp(player, ordi);
    describeButtons(player, ordi, told || m_reader.focusPassed);
    m_reader.focusPassed = false;
}

// The total labels' names say whose total they show; a place's name is the card it shows. A
// reader hears a name change as news: only a new card is one.
void Form1::nameTotalsAndPlaces()
{
    for (Label label : {Label1_0, Label1_23}) {
        QLabel *widget = labelWidget(label);
        const QString name = widget->text().isEmpty()
                                 ? QString()
                                 : Spoken::total(label == Label1_0, totalShown(label));
        if (widget->accessibleName() != name)
            widget->setAccessibleName(name);
    }
    for (int place = 1; place <= 10; ++place)
        if (const QString name = m_picture[place].text(CardPictures::nameKey);
            name != m_image1[place]->accessibleName())
            m_image1[place]->setAccessibleName(name);
}

// The player's third to fifth cards, and the computer's second to fifth in its turn, told as
// they appear; true if any was. On a bust the box tells the computer's second card with the
// hands; a card that sends the focus to another button is said by that button.
bool Form1::tellCardsTurnedUp(const QStringList &player, const QStringList &ordi)
{
    bool told = false;
    if (!m_reader.focusPassed) {
        const QStringList cards = turnedUp(m_reader.toldPlayer, player);
        for (int i = 0; i < cards.size(); ++i) {
            tell(Spoken::newCard(cards[i], PlayerTotals[player.size() - cards.size() + i + 1]));
            told = true;
        }
    }
    if (totalShown(Label1(23)) <= 21) {
        const QStringList cards = turnedUp(m_reader.toldOrdi, ordi);
        for (int i = 0; i < cards.size(); ++i) {
            tell(Spoken::ordiCard(cards[i], OrdiTotals[ordi.size() - cards.size() + i + 1]));
            told = true;
        }
    }
    m_reader.toldPlayer = player;
    m_reader.toldOrdi = ordi;
    if (told)
        m_reader.newsTold = true;
    return told;
}

// The buttons say the table as it stands: the hands in a deal, with the card the computer
// shows in the player's turn (the cards of its own turn are news), the score between deals.
// Muted where the reader has just heard it as news or reads the button afresh.
void Form1::describeButtons(const QStringList &player, const QStringList &ordi, bool muted)
{
    const QString hands = dealInProgress()
                              ? Spoken::playerTurn(player, totalShown(Label1(23)), ordi.mid(0, 1))
                              : QString();
    describe(m_command[Command1], hands, muted, changesCarryTheirText);
    describe(m_command[Command3], hands, muted, changesCarryTheirText);
    describe(m_command[Command2], text(Label2), muted, changesCarryTheirText);
    sayTable(*centralWidget(), dealInProgress() ? hands : text(Label2));
}

// As a box comes up, before it takes the focus: the table is followed, the card that ended
// the deal told, the box's buttons labelled, and the outcome box's OK says why the deal ended,
// then both hands. A reader takes the box's coming up before news still waiting with it, so
// the news is let through first.
void Form1::followBox(QMessageBox &box)
{
    waitForTheKeyboard();
    followTable();
    const bool outcome = box.buttons().size() == 1;
    const QString account =
        outcome ? Spoken::settlement(m_reader.toldPlayer, totalShown(Label1(23)),
                                     m_reader.toldOrdi, totalShown(Label1(0)))
                : QString();
    // At the end of a deal the table says how it ended; a question leaves it as it stands.
    if (outcome)
        sayTable(*centralWidget(), account);
    {
        // Not yet in view: heard once it is.
        const Unheard unheard;
        labelButtons(box);
        if (outcome)
            box.buttons().constFirst()->setAccessibleDescription(account);
    }
    if (m_reader.newsTold && QAccessible::isActive())
        waitTakingNoInput(Reader::newsTime);
}

// A menu that closes gives the window the keyboard back a moment later, and Qt 6.4's bridge
// on X11 then tells a reader that the window is active. A reader already in a box that came up
// meanwhile takes that for the player coming back to the window, and says its title between
// the box and the button the player goes to next. So a box waits for the keyboard, a while
// at most; input waits with it, to be answered by the box.
void Form1::waitForTheKeyboard()
{
    constexpr std::chrono::milliseconds atMost(500);
    if (!QAccessible::isActive() || !isActiveWindow() || !windowHandle() ||
        QGuiApplication::focusWindow() == windowHandle())
        return;
    QEventLoop back;
    connect(qApp, &QGuiApplication::focusWindowChanged, &back, [this, &back](QWindow *now) {
        if (now == windowHandle())
            back.quit();
    });
    QTimer::singleShot(atMost, &back, &QEventLoop::quit);
    m_wait = &back;
    back.exec(QEventLoop::ExcludeUserInputEvents);
    m_wait = nullptr;
}

// A wait has let a screen reader say the news told before it: no news is waiting.
void Form1::clearNewsTold()
{
    m_reader.newsTold = false;
}

bool Form1::dealInProgress() const
{
    return enabled(Command1) || enabled(Command3);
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

// Once a handler is done: an enabled button holds the focus, drawn, and says what the player
// needs to hear there. In a deal the focus stays where the player put it, while that button
// is enabled; a button that takes the focus is read out with its description.
void Form1::followDeal()
{
    followTable();
    QPushButton *focused = qobject_cast<QPushButton *>(focusWidget());
    QPushButton *target = m_command[Command2];
    if (dealInProgress())
        target = focused && focused->isEnabled()
                     ? focused
                     : m_command[enabled(Command1) ? Command1 : Command3];
    showFocus();
    target->setFocus(Qt::OtherFocusReason);
    m_reader.focusPassed = false;
    // The news stays in view until the next handler, then goes, so that a reader reviewing
    // the window never finds old news.
    m_reader.oldNews = true;
}

// The focus is drawn wherever it goes: the game is played from the keys. Showing a window
// forgets it.
void Form1::showFocus()
{
    setAttribute(Qt::WA_KeyboardFocusChange);
}
