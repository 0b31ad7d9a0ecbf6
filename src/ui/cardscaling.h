#pragma once

#include <QPixmap>

class QImage;
class QSize;

// A card picture drawn to fill a place of `size` on a screen of device pixel ratio `ratio`.
QPixmap scaledCard(const QImage &picture, const QSize &size, qreal ratio);
