#include "form1.h"

#include <QAccessible>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QWindow>

#include <algorithm>

namespace
{

// While it lives, the box answers only what the player does after it came up: the repeats of
// a key held from before it, that key's release and the release of a mouse button pressed
// before it are thrown away. A key counts as fresh only once it has been let go and pressed
// again; X repeats a held key as a release and a press at the same instant, which Qt does not
// always see as a repeat. Once pressed afresh, every later release of that key is one: a
// screen reader's key listener has Qt deliver each key event a second time, after this filter
// has seen the first.
class FreshInputOnly : public QObject
{
public:
    explicit FreshInputOnly(const QWidget &box) : m_box(box) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const bool toBox = watched == m_box.windowHandle();
        switch (event->type()) {
        case QEvent::ShortcutOverride: {
            // Taken over, an access key's repeat fires nothing and comes back as a key press.
            auto *key = static_cast<QKeyEvent *>(event);
            if (!repeated(*key))
                return false;
            key->accept();
            return true;
        }
        case QEvent::KeyPress: {
            const auto *key = static_cast<const QKeyEvent *>(event);
            if (!toBox)
                return false;
            if (repeated(*key))
                return true;
            m_keysDown.insert(key->key());
            return false;
        }
        case QEvent::KeyRelease: {
            const auto *key = static_cast<const QKeyEvent *>(event);
            if (!toBox)
                return false;
            if (key->isAutoRepeat())
                return true;
            m_lastRelease.insert(key->key(), key->timestamp());
            return !m_keysDown.contains(key->key());
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (toBox)
                m_buttonsDown |= static_cast<const QMouseEvent *>(event)->button();
            return false;
        case QEvent::MouseButtonRelease: {
            const Qt::MouseButton button = static_cast<const QMouseEvent *>(event)->button();
            if (!toBox)
                return false;
            if (!(m_buttonsDown & button))
                return true;
            m_buttonsDown &= ~button;
            return false;
        }
        default:
            return false;
        }
    }

private:
    bool repeated(const QKeyEvent &key) const
    {
        if (key.isAutoRepeat())
            return true;
        const auto release = m_lastRelease.constFind(key.key());
        return release != m_lastRelease.cend() && key.timestamp() != 0 &&
               *release == key.timestamp();
    }

    const QWidget &m_box;
    QSet<int> m_keysDown;
    QHash<int, quint64> m_lastRelease; // the time of each key's last release
    Qt::MouseButtons m_buttonsDown;
};

// Qt sizes a box to its prompt, which leaves window managers too little room to show the title
// beside their buttons. The title as the desktop draws it: in its title-bar font where Qt can
// tell (KDE says it), else the application's, in bold as most window managers draw titles;
// beside it room for an icon and three buttons about as wide as the bar is high, and a margin.
// Qt sizes the box from its layout, again whenever it lays it out, so the width is asked of
// the row of buttons, which spans the box.
void widenForTitle(QMessageBox &box)
{
    QFont font = QApplication::font("QTitleBar");
    font.setBold(true);
    const QFontMetrics metrics(font);
    const int bar = 2 * metrics.height();
    const int width = metrics.horizontalAdvance(box.windowTitle()) + 5 * bar;
    if (auto *buttons = box.findChild<QDialogButtonBox *>(); buttons && box.layout()) {
        const QMargins margins = box.layout()->contentsMargins();
        buttons->setMinimumWidth(width - margins.left() - margins.right());
    }
}

// Qt centres a box on its window, over the cards that decided the deal. This one goes centred
// across the window under the card places, over the score line and the buttons (which serve
// nothing while it is up), or above the places where the screen ends too soon. It is placed
// before it is shown, at the size Qt will give it, so it never jumps; the window's frame
// stands for the box's, as the same window manager draws both.
void placeBox(QMessageBox &box, const Form1 &form)
{
    QLayout *layout = box.layout();
    if (!layout || !form.screen())
        return;
    box.ensurePolished();
    layout->activate();
    const int width = layout->totalMinimumSize().width();
    const QSize size(width, layout->hasHeightForWidth() ? layout->totalHeightForWidth(width)
                                                        : layout->totalMinimumSize().height());

    QRect cards;
    for (int place = 1; place <= 10; ++place) {
        const QLabel *label = form.placeWidget(place);
        cards |= QRect(label->mapToGlobal(QPoint()), label->size());
    }
    const QRect screen = form.screen()->availableGeometry();
    const QRect windowFrame = form.frameGeometry();
    const QRect client = form.geometry();
    const QMargins frame(client.left() - windowFrame.left(), client.top() - windowFrame.top(),
                         windowFrame.right() - client.right(),
                         windowFrame.bottom() - client.bottom());
    const QSize framed = size.grownBy(frame);
    constexpr int gap = 4;
    const int left = std::clamp(windowFrame.center().x() - framed.width() / 2, screen.left(),
                                screen.right() + 1 - framed.width());
    const int lowerMiddle = (cards.bottom() + windowFrame.bottom()) / 2;
    int top = std::max(cards.bottom() + 1 + gap, lowerMiddle - framed.height() / 2);
    if (top + framed.height() > screen.bottom() + 1) {
        top = cards.top() - gap - framed.height();
        if (top < screen.top())
            top = screen.bottom() + 1 - framed.height();
    }
    box.setGeometry(QRect(QPoint(left + frame.left(), top + frame.top()), size));
}

} // namespace

// A modal box in the Windows message-box numbering the game speaks: buttons 0 (OK) or 4 (Yes
// and No), icon 16, 32, 48 or 64, 256 for the second button as the default; the result is
// 1 (OK), 6 (Yes) or 7 (No). The button texts are French whatever the system's language.
int Form1::MsgBox(const QString &prompt, int style, const QString &title)
{
    constexpr int YesNo = 4;
    constexpr int SecondDefault = 256;
    // The window was closed during the computer's turn: the program ends, nothing is shown.
    if (m_closeRequested)
        return 1;

    QMessageBox box(this);
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    // A platform's own box would escape the placement and the input filter below.
    box.setOption(QMessageBox::Option::DontUseNativeDialog);
#endif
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
        ok->setAccessibleDescription(settlementOnTable());
    }

    // A screen reader takes the box's coming up before any news still waiting with it: the
    // card that ended the deal is let through first.
    if (m_newsTold && QAccessible::isActive())
        waitTakingNoInput(std::chrono::milliseconds(200));
    if (m_closeRequested)
        return 1;

    widenForTitle(box);
    placeBox(box, *this);
    FreshInputOnly freshInputOnly(box);
    box.exec();
    if (box.clickedButton() == yes && yes)
        return 6;
    if (box.clickedButton() == no && no)
        return 7;
    return 1;
}
