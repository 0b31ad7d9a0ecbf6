#include "form1.h"

#include <QAccessible>
#include <QAccessibleWidget>

// The channel for news before Qt 6.8, which has no announcements: a notification coming into
// view, which readers read out at once. Qt's bridge reports a changed name with the object
// alone, which readers do not speak, so the notification is shown anew for each news.

namespace
{

QAccessibleInterface *newsInterface(const QString &, QObject *object)
{
    if (object && object->isWidgetType() && object->objectName() == u"news")
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Notification);
    return nullptr;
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
    // Never seen: no size, and no text of its own.
    m_news = new QWidget(centralWidget());
    m_news->setObjectName(QStringLiteral("news"));
    m_news->setGeometry(0, 0, 0, 0);
    m_news->hide();
}

void Form1::tell(const QString &news)
{
    m_newsTold = true;
    m_newsInView = true;
    m_news->hide();
    m_news->setAccessibleName(news);
    m_news->show();
}

void Form1::putNewsAway()
{
    m_newsInView = false;
    m_news->hide();
}
