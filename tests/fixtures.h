#pragma once

#include <QAccessible>
#include <QGuiApplication>
#include <QList>
#include <QRegularExpression>
#include <QTest>

#include <chrono>

// What the window tests share: the bound on every wait, the deals they play, and the set-up
// every widget test and every test of a screen reader makes.

// How long a test waits for anything it needs (a box to come or to go, Qt's accessibility
// bridge, a key held back) before it fails, naming what it waited for. What it waits for takes
// at most the computer's pauses and a screen reader's wait, two seconds or so, on a loaded
// machine; a hang fails in seconds rather than at Qt Test's watchdog, minutes later.
constexpr std::chrono::milliseconds waitBound(5000);

// QTest::qWaitFor, bounded by waitBound.
template <typename Predicate> bool waitFor(Predicate done)
{
    return QTest::qWaitFor(done, int(waitBound.count()));
}

// Deals for TestForm::deal and script, the computer's five cards then the player's five.
// The computer 10 and 6 of diamonds (16), the player the clubs from 5 up: 5 and 6 (11), then
// 7 (18) and 8 (26, over).
inline const QList<int> clubsFromFive{23, 19, 2, 3, 4, 5, 6, 7, 8, 9};
// The player's five cards make 19, and the computer's ace of spades stops it at 17.
inline const QList<int> fiveSmall{23, 19, 40, 41, 42, 1, 2, 3, 14, 15};
// The player stands on 19; the computer's queen of diamonds takes it from 16 to 26, and ends
// the deal without a pause of its own.
inline const QList<int> ordiBusts{23, 19, 25, 41, 42, 10, 9, 2, 3, 4};

// A widget test's init(): any warning Qt or the program logs fails the test that caused it;
// a line the test means to cause is allowed with QTest::ignoreMessage. The lines let through
// are those of Qt's offscreen platform, where the tests run, saying that it has no window
// manager to pass a window's size limits, a raise or a grab to ("This plugin does not
// support propagateSizeHints()"); no other platform says them.
inline void failOnEveryWarning()
{
    QTest::failOnWarning(QRegularExpression(
        QStringLiteral("^(?!This plugin does not support [a-zA-Z ]+(\\(\\))?$)")));
}

// On X11, Qt's bridge turns accessibility on once it has reached the accessibility bus, a
// moment after the application starts; elsewhere there is no bridge to wait for. False if the
// bridge never came.
inline bool waitForTheBridge()
{
    return QGuiApplication::platformName() != u"xcb" ||
           waitFor([] { return QAccessible::isActive(); });
}

// What a reader reads as the label of a widget: the name of the one label it is labelled by.
inline QString labelRead(QObject *widget)
{
    const auto labels =
        QAccessible::queryAccessibleInterface(widget)->relations(QAccessible::Label);
    return labels.size() == 1 ? labels.constFirst().first->text(QAccessible::Name)
                              : QStringLiteral("(%1 labels)").arg(labels.size());
}
