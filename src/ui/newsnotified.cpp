#include "form1.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>

// The channel for news before Qt 6.8, which has no announcements: a notification coming into
// view, which readers read out at once. Qt's bridge reports a changed name with the object
// alone, which readers do not speak, so the notification is shown anew for each news. The
// notification is the window's own child named "news", never seen, which the accessibility
// factory knows by that name. The news is the text of a label inside it, the notification
// itself having no name: a reader speaks a notification's name and its labels, but brailles
// its labels alone, and one the same as its name not at all.

namespace
{

QAccessibleInterface *newsInterface(const QString &, QObject *object)
{
    if (object && object->isWidgetType() && object->objectName() == u"news")
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Notification);
    return nullptr;
}

QWidget &newsWidget(const QWidget &client)
{
    return *client.findChild<QWidget *>(QStringLiteral("news"), Qt::FindDirectChildrenOnly);
}

} // namespace

// The same Qt's bridge sends a changed name or description with the object alone: a reader
// does not speak the change.
const bool Form1::changesCarryTheirText = false;

void Form1::setUpNews()
{
    // Once per program, for every window it makes.
    static const bool newsKnown = (QAccessible::installFactory(newsInterface), true);
    Q_UNUSED(newsKnown);
    // Never seen: no size, and no text but its label's.
    auto *widget = new QWidget(centralWidget());
    widget->setObjectName(QStringLiteral("news"));
    widget->setGeometry(0, 0, 0, 0);
    auto *text = new QLabel(widget);
    text->setTextFormat(Qt::PlainText);
    text->setGeometry(0, 0, 0, 0);
    widget->hide();
}

void Form1::tell(const QString &news)
{
    QWidget &widget = newsWidget(*centralWidget());
    widget.hide();
    widget.findChild<QLabel *>()->setText(news);
    widget.show();
}

// Hiding news already out of view does nothing.
void Form1::putNewsAway()
{
    newsWidget(*centralWidget()).hide();
}
