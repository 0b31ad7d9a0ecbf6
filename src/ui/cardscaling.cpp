#include "cardscaling.h"

#include <QImage>
#include <QSize>

#include <cmath>

// At a whole ratio the nearest pixel keeps the pixel art crisp: every card pixel becomes the
// same block. At a fractional one the nearest pixel would make card pixels one or two device
// pixels wide at random, so the picture is first enlarged by whole pixels past the device size
// and then brought down smoothly, and every card pixel covers the same area.
QPixmap scaledCard(const QImage &picture, const QSize &size, qreal ratio)
{
    const QSize device = size * ratio;
    QImage scaled;
    if (ratio == std::floor(ratio) || picture.isNull()) {
        scaled = picture.scaled(device, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    } else {
        const int across = (device.width() + picture.width() - 1) / picture.width();
        const int down = (device.height() + picture.height() - 1) / picture.height();
        scaled = picture.convertToFormat(QImage::Format_RGB32)
                     .scaled(picture.width() * across, picture.height() * down,
                             Qt::IgnoreAspectRatio, Qt::FastTransformation)
                     .scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    QPixmap pixmap = QPixmap::fromImage(scaled);
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}
