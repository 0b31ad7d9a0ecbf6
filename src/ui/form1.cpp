#include "form1.h"
#include "inputpolicy.h"
#include "platform.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFont>
#include <QFontDatabase>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>
#include <QWindow>

#include <algorithm>

namespace
{

// Whether the font database holds the family, under its name alone or followed by the foundry
// it names where two share one ("Family [Foundry]"). The names are compared where they lie:
// a desktop may hold hundreds of families, and each start goes through them.
bool isInstalled(const QString &family, const QStringList &installed)
{
    return std::any_of(installed.cbegin(), installed.cend(), [&family](const QString &held) {
        return held.startsWith(family, Qt::CaseInsensitive) &&
               (held.size() == family.size() ||
                QStringView(held).sliced(family.size()).startsWith(u" ["));
    });
}

// The labels ask for the face the game was designed with; where it is missing (everywhere
// but old Windows) a plain sans-serif face of the same size and weight stands in. Only the
// faces the machine has are asked for: a missing first face would make the font machinery
// work out the whole fallback list for it, a cost on every start.
QFont labelFont(qreal pointSize, QFont::Weight weight, const QStringList &installed)
{
    const QStringList wanted = {QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"),
                                QStringLiteral("DejaVu Sans")};
    QStringList families = wanted;
    for (const QString &family : wanted) {
        if (isInstalled(family, installed)) {
            families = {family};
            break;
        }
    }
    QFont font;
    font.setFamilies(families);
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(pointSize);
    font.setWeight(weight);
    return font;
}

// A button keeps its fixed place whatever the desktop's font: where its text, with the access
// key's underline, is too wide for it, its font is made smaller until the text fits whole.
void fitText(QPushButton &button)
{
    QStyleOptionButton option;
    option.initFrom(&button);
    const int room =
        button.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &button).width();
    QFont font = button.font();
    // A quarter point at a time, so the text keeps the largest size that fits; never below
    // five points, where no face is legible any more, so that the loop ends for any text.
    constexpr qreal smallest = 5.0;
    while (QFontMetrics(font).size(Qt::TextShowMnemonic, button.text()).width() > room &&
           font.pointSizeF() > smallest)
        font.setPointSizeF(std::max(smallest, font.pointSizeF() - 0.25));
    if (font != button.font())
        button.setFont(font);
}

} // namespace

Form1::Form1()
{
    setWindowTitle(QStringLiteral("Tressac, par Ormelin"));

    // Fixed pixel layout (96 dpi); nothing moves or grows with the window.
    auto *client = new QWidget(this);
    setCentralWidget(client);

    const QStringList installed = QFontDatabase::families();
    const QFont totalFont = labelFont(8.25, QFont::Bold, installed);
    auto makeLabel = [client](const QRect &geometry, const QString &text, const QFont &font) {
        auto *label = new QLabel(text, client);
        label->setGeometry(geometry);
        label->setFont(font);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        label->setFocusPolicy(Qt::NoFocus);
        return label;
    };
    m_label1_0 = makeLabel({32, 72, 75, 35}, QString(), totalFont);
    m_label1_23 = makeLabel({32, 192, 75, 27}, QString(), totalFont);
    m_label2 =
        makeLabel({168, 328, 241, 33}, scoreLine(0, 0), labelFont(13.5, QFont::Normal, installed));

    for (int i = 1; i <= 10; ++i) {
        const int column = (i - 1) % 5;
        auto *place = new QLabel(client);
        place->setGeometry(120 + 96 * column, i <= 5 ? 40 : 160, 73, 97);
        place->setFocusPolicy(Qt::NoFocus);
        m_image1[i] = place;
        m_stretch[i] = true;
    }

    auto makeButton = [client](const QRect &geometry, const QString &text, bool enabled) {
        auto *button = new QPushButton(text, client);
        button->setGeometry(geometry);
        button->setEnabled(enabled);
        button->setAutoDefault(false);
        fitText(*button);
        return button;
    };
    m_command[Command1] =
        makeButton({456, 304, 121, 41}, QStringLiteral("&Voir carte suivante"), false);
    m_command[Command2] = makeButton({16, 360, 121, 41}, QStringLiteral("&Nouvelle donne"), true);
    m_command[Command3] = makeButton({456, 368, 121, 41}, QStringLiteral("&Terminé"), false);
    m_input =
        new InputPolicy(*this, {m_command[Command1], m_command[Command2], m_command[Command3]});
    setTabOrder(m_command[Command1], m_command[Command2]);
    setTabOrder(m_command[Command2], m_command[Command3]);
    connect(m_command[Command1], &QPushButton::clicked, this, handler(&Form1::Command1_Click));
    connect(m_command[Command2], &QPushButton::clicked, this, handler(&Form1::Command2_Click));
    connect(m_command[Command3], &QPushButton::clicked, this, handler(&Form1::Command3_Click));

    m_mnufile = menuBar()->addMenu(QStringLiteral("&Fichier"));
    m_mnunew = m_mnufile->addAction(QStringLiteral("&Nouvelle Partie"));
    m_mnusep1 = m_mnufile->addSeparator();
    m_mnuquit = m_mnufile->addAction(QStringLiteral("&Quitter"));
    connect(m_mnunew, &QAction::triggered, this, handler(&Form1::mnunew_Click));
    connect(m_mnuquit, &QAction::triggered, this, handler(&Form1::mnuquit_Click));

    // The client area is 604 by 419 below the menu bar; centre the whole on the screen.
    const int menuHeight = menuBar()->isNativeMenuBar() ? 0 : menuBar()->sizeHint().height();
    const QSize size(604, 419 + menuHeight);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        setGeometry(
            QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size, screen->geometry()));
    else
        resize(size);
    Platform::keepSizeUnderOwnTitleBar(*this, size);
    Platform::letFramesEndBeforeHiding(*this);

    // Destroyed by another client, the window is closed as by its close box.
    m_destroyWatcher = Platform::destroyWatcher(*this, [this] {
        if (m_handling)
            m_closeRequested = true;
        close();
    });
    if (m_destroyWatcher)
        qApp->installNativeEventFilter(m_destroyWatcher.get());

    setUpReader();
    Form_Load();
    followDeal();
}

// Qt tells of the focus going as it takes the window down, after this: the game no longer
// listens. The watcher, once gone, is out of the application's native filters.
Form1::~Form1()
{
    disconnect(qApp, nullptr, this, nullptr);
}

// Handlers run one at a time, each to its end. A click can still land while one runs, from
// the timer of a button pressed by its access key just before or from the loop of a box;
// it is dropped.
std::function<void()> Form1::handler(void (Form1::*procedure)())
{
    return [this, procedure] {
        if (m_handling)
            return;
        m_handling = true;
        (this->*procedure)();
        followDeal();
        m_handling = false;
        if (m_closeRequested)
            End();
    };
}

// Showing a window forgets that its focus is drawn. Until the window first comes on the
// screen, it watches its own QWindow for that moment.
void Form1::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    showFocus();
    if (!m_exposed && windowHandle())
        windowHandle()->installEventFilter(this);
}

bool Form1::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_exposed && watched == windowHandle() && event->type() == QEvent::Expose)
        firstExposed();
    return QMainWindow::eventFilter(watched, event);
}

// The window manager tells the size of its frame only once it has taken the window, so the
// window is centred again with its frame when it first comes on the screen, before anything
// is painted (a Wayland compositor places windows itself). Once it is painted and idle, Qt
// builds the outcome box's icon, which would otherwise cost the first computer's turn.
void Form1::firstExposed()
{
    m_exposed = true;
    windowHandle()->removeEventFilter(this);
    const QRect frame = frameGeometry();
    if (frame != geometry() && screen() && Platform::placesWindows())
        move(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, frame.size(),
                                 screen()->geometry())
                 .topLeft());
    QTimer::singleShot(0, this, &Form1::buildBoxIcon);
}

// Qt keeps the icon once built; a turn already under way builds it for itself.
void Form1::buildBoxIcon()
{
    if (m_handling)
        return;
    const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize);
    style()
        ->standardIcon(QStyle::SP_MessageBoxWarning)
        .pixmap(QSize(size, size), devicePixelRatio());
}

// Closing the window ends the program at once: the box it shows is put away unanswered, the
// pause in progress ends, and the rest of the computer's turn shows nothing.
void Form1::closeEvent(QCloseEvent *event)
{
    if (m_handling)
        m_closeRequested = true;
    if (m_openBox)
        m_openBox->reject();
    if (m_wait)
        m_wait->quit();
    QMainWindow::closeEvent(event);
}

void Form1::mnuquit_Click()
{
    if (MsgBox(QStringLiteral("Tu veux vraiment quitter ?"), 292,
               QStringLiteral("Sale battard !")) == 6)
        End();
}

// The window goes before the application quits, while an event loop can still wait for its
// last frame.
void Form1::End()
{
    hide();
    QCoreApplication::exit(0);
}
