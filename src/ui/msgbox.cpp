#include "form1.h"
#include "inputpolicy.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QVBoxLayout>

#include <algorithm>

namespace
{

// A box is drawn inside the window, over the band below the card rows: the cards that decided
// the deal stay in view, on every desktop, and no window manager or compositor decides where
// it goes. Its frame keeps it centred across the band as the box inside sizes itself, and,
// as a sub-window, keeps the keyboard focus among its own buttons. It draws the style's frame
// itself: as a QFrame it would tell a screen reader it is a window of its own.
class BoxFrame : public QWidget
{
public:
    BoxFrame(QWidget &client, const QRect &band) : QWidget(&client, Qt::SubWindow), m_band(band)
    {
        setAutoFillBackground(true);
        setBackgroundRole(QPalette::Window);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QStyleOptionFrame frame;
        frame.initFrom(this);
        frame.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, this);
        frame.midLineWidth = 0;
        frame.state |= QStyle::State_Raised;
        QPainter painter(this);
        style()->drawPrimitive(QStyle::PE_Frame, &frame, &painter, this);
    }

    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        const int left = m_band.center().x() - width() / 2;
        const int top = std::max(m_band.top(), m_band.center().y() - height() / 2);
        move(left, top);
    }

private:
    QRect m_band;
};

// The prompt is read, not selected. A label whose text can be selected keeps it in a text
// control, which tells a screen reader of each change to it as a text event of the label;
// Qt's bridge drops those, as a label has no text interface, and from Qt 6.8 says so on the
// output each time.
void noSelection(QMessageBox &box)
{
    box.setTextInteractionFlags(Qt::NoTextInteraction);
}

// The band between the card rows and the bottom of the client area, where a box is drawn.
QRect bandBelowTheCards(const Form1 &window)
{
    QRect cards;
    for (int place = 1; place <= 10; ++place)
        cards |= window.placeWidget(place)->geometry();
    const QWidget *client = window.centralWidget();
    return {0, cards.bottom() + 1, client->width(), client->height() - cards.bottom() - 1};
}

// A box's buttons, as its style asks for them: OK, or Yes and No; and the one that is the
// default.
struct BoxButtons {
    QPushButton *yes = nullptr;
    QPushButton *no = nullptr;
    QPushButton *ok = nullptr;
    QPushButton *byDefault = nullptr;
};

// The box in its frame: the title as its heading, the prompt, the icon and the buttons the
// style asks for. The default button is only chosen: it takes the focus as it is set.
QMessageBox &buildBox(BoxFrame &frame, const QString &prompt, int style, const QString &title,
                      BoxButtons &buttons)
{
    constexpr int YesNo = 4;
    constexpr int SecondDefault = 256;
    auto *layout = new QVBoxLayout(&frame);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Room at the sides and above the heading, so that neither touches the frame drawn
    // around them; the box brings its own margin below.
    layout->setContentsMargins(6, 4, 6, 0);
    layout->setSpacing(0);
    // The title a window manager would draw, as the box's heading.
    auto *heading = new QLabel(title, &frame);
    QFont headingFont = heading->font();
    headingFont.setBold(true);
    heading->setFont(headingFont);
    heading->setAlignment(Qt::AlignHCenter);
    layout->addWidget(heading);

    auto *box = new QMessageBox(&frame);
    box->setWindowFlags(Qt::Widget);
    box->setWindowTitle(title);
    box->setTextFormat(Qt::PlainText);
    noSelection(*box);
    box->setText(prompt);
    switch (style & 0x70) {
    case 16:
        box->setIcon(QMessageBox::Critical);
        break;
    case 32:
        box->setIcon(QMessageBox::Question);
        break;
    case 48:
        box->setIcon(QMessageBox::Warning);
        break;
    case 64:
        box->setIcon(QMessageBox::Information);
        break;
    }
    layout->addWidget(box);

    if ((style & 0x0F) == YesNo) {
        buttons.yes = box->addButton(QStringLiteral("&Oui"), QMessageBox::YesRole);
        buttons.no = box->addButton(QStringLiteral("&Non"), QMessageBox::NoRole);
        box->setEscapeButton(buttons.no);
        buttons.byDefault = (style & 0x300) == SecondDefault ? buttons.no : buttons.yes;
    } else {
        buttons.ok = box->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        box->setEscapeButton(buttons.ok);
        buttons.byDefault = buttons.ok;
    }
    return *box;
}

// The answer in the numbering the game speaks: 6 Yes, 7 No, 1 OK or no answer.
int answerOf(const QMessageBox &box, const BoxButtons &buttons)
{
    if (buttons.yes && box.clickedButton() == buttons.yes)
        return 6;
    if (buttons.no && box.clickedButton() == buttons.no)
        return 7;
    return 1;
}

} // namespace

// A box answered stays, hidden, until the next one is made, or the window goes: a screen reader
// asks about the box it was in once the focus has left it, and Qt's bridge answers that an
// object gone is not found and, from Qt 6.8, says so on the output, for each question.
void Form1::keepUntilTheNextBox(QWidget &frame)
{
    delete m_lastBox;
    m_lastBox = &frame;
}

// A modal box in the Windows message-box numbering the game speaks: buttons 0 (OK) or 4 (Yes
// and No), icon 16, 32, 48 or 64, 256 for the second button as the default; the result is
// 1 (OK), 6 (Yes) or 7 (No). The button texts are French whatever the system's language.
// In steps: built in its frame over the band below the cards, followed by a screen reader,
// shown with its default button focused, the rest of the window taking no input until it is
// answered.
int Form1::MsgBox(const QString &prompt, int style, const QString &title)
{
    // The window was closed during the computer's turn: the program ends, nothing is shown.
    if (m_closeRequested)
        return 1;

    // A question declined leaves the player where they were: the focus goes back to the
    // control that had it before the box took it.
    const QPointer<QWidget> hadFocus = focusWidget();

    // The box is made out of a reader's hearing; it is told of once it is in view.
    Unheard unheard;
    BoxFrame &frame = *new BoxFrame(*centralWidget(), bandBelowTheCards(*this));
    keepUntilTheNextBox(frame);
    BoxButtons buttons;
    QMessageBox &box = buildBox(frame, prompt, style, title, buttons);

    // A screen reader is told of the box before it takes the focus: the default button is set
    // only then, as it takes the focus at once.
    m_openBox = &box;
    unheard.end();
    followBox(box);
    if (m_closeRequested) {
        m_openBox = nullptr;
        return 1;
    }
    box.setDefaultButton(buttons.byDefault);

    // Given back before the box goes, so that the focus is not first passed on to the next
    // control, and a screen reader hears only the control the player is back on.
    if (QPushButton *no = buttons.no)
        connect(&box, &QMessageBox::buttonClicked, this, [no, hadFocus](QAbstractButton *clicked) {
            if (clicked == no && hadFocus && hadFocus->isEnabled())
                hadFocus->setFocus(Qt::OtherFocusReason);
        });

    InputPolicy::BoxOnly boxOnly(*m_input, frame);
    QEventLoop answered;
    connect(&box, &QDialog::finished, &answered, &QEventLoop::quit);
    frame.show();
    frame.raise();
    box.show();
    box.defaultButton()->setFocus(Qt::OtherFocusReason);
    answered.exec(QEventLoop::DialogExec);
    frame.hide();
    m_openBox = nullptr;
    return answerOf(box, buttons);
}
