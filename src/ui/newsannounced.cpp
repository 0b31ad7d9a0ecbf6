#include "form1.h"

#include <QAccessible>

// The channel for news, from Qt 6.8: an announcement, which a reader speaks at once, in one
// utterance, whatever has the focus.

// The bridge of the same Qt sends a changed name or description with its new text, and a
// reader speaks it at once on the focused widget.
const bool Form1::changesCarryTheirText = true;

void Form1::setUpNews() {}

void Form1::tell(const QString &news)
{
    QAccessibleAnnouncementEvent event(this, news);
    QAccessible::updateAccessibility(&event);
}

void Form1::putNewsAway() {}
