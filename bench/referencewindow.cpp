#include "referencewindow.h"

#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include <chrono>
#include <thread>

ReferenceWindow::ReferenceWindow()
{
    setWindowTitle(QStringLiteral("Reference"));
    auto *client = new QWidget(this);
    setCentralWidget(client);

    const QRect labelGeometry[3] = {{32, 72, 75, 35}, {32, 192, 75, 27}, {168, 328, 241, 33}};
    for (int i = 0; i < 3; ++i) {
        m_labels[i] = new QLabel(client);
        m_labels[i]->setGeometry(labelGeometry[i]);
    }
    m_labels[2]->setText(QStringLiteral("Joueur   0 - 0   Ordinateur"));

    for (int i = 0; i < 10; ++i) {
        m_places[i] = new QLabel(client);
        m_places[i]->setGeometry(120 + 96 * (i % 5), i < 5 ? 40 : 160, 73, 97);
        m_places[i]->setScaledContents(true);
        showPicture(i, Qt::red);
    }

    const QRect buttonGeometry[3] = {{456, 304, 121, 41}, {16, 360, 121, 41}, {456, 368, 121, 41}};
    const char *const captions[3] = {"&Next", "&Deal", "&Stand"};
    for (int i = 0; i < 3; ++i) {
        m_buttons[i] = new QPushButton(QString::fromLatin1(captions[i]), client);
        m_buttons[i]->setGeometry(buttonGeometry[i]);
    }
    m_buttons[0]->setEnabled(false);
    m_buttons[2]->setEnabled(false);
    connect(m_buttons[1], &QPushButton::clicked, this, [this] { deal(); });
    connect(m_buttons[2], &QPushButton::clicked, this, [this] { stand(); });

    QMenu *menu = menuBar()->addMenu(QStringLiteral("&File"));
    menu->addAction(QStringLiteral("&New"));
    menu->addSeparator();
    menu->addAction(QStringLiteral("&Quit"), qApp, &QApplication::quit);

    const QSize size(604, 419 + menuBar()->sizeHint().height());
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        setGeometry(
            QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size, screen->geometry()));
    else
        resize(size);
}

void ReferenceWindow::showPicture(int place, Qt::GlobalColor colour)
{
    QPixmap picture(71, 96);
    picture.fill(colour);
    m_places[place]->setPixmap(picture);
}

void ReferenceWindow::deal()
{
    ++m_deals;
    for (int i = 0; i < 10; ++i)
        showPicture(i, m_deals % 2 ? Qt::darkRed : Qt::red);
    m_labels[0]->setText(QStringLiteral("Total : %1").arg(m_deals % 21));
    m_labels[1]->setText(QStringLiteral("Total : %1").arg(m_deals % 19));
    m_buttons[1]->setEnabled(false);
    m_buttons[2]->setEnabled(true);
}

void ReferenceWindow::stand()
{
    showPicture(1, Qt::white);
    m_places[1]->repaint();
    m_labels[0]->setText(QStringLiteral("Total : 17"));
    pause();
    announce();
    m_buttons[1]->setEnabled(true);
    m_buttons[2]->setEnabled(false);
}

void ReferenceWindow::pause()
{
    std::this_thread::sleep_for(std::chrono::seconds(1));
}

void ReferenceWindow::announce()
{
    QMessageBox::warning(this, QStringLiteral("End"), QStringLiteral("End of the deal"));
}
