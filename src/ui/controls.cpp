// The operations the rules use on the controls, the only way they touch the window, and the
// drawing of a card place's picture.

#include "form1.h"

#include "cardscaling.h"

#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include <cstring>

namespace
{

// Compared row by row over the pixels alone: the bytes that pad a row are never written.
bool samePixels(const QImage &a, const QImage &b)
{
    if (a.isNull() || a.size() != b.size() || a.format() != b.format() ||
        a.colorTable() != b.colorTable())
        return false;
    const size_t rowBytes = size_t(a.width() * a.depth() + 7) / 8;
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), rowBytes) != 0)
            return false;
    return true;
}

} // namespace

QLabel *Form1::labelWidget(Label label) const
{
    switch (label) {
    case Label1_0:
        return m_label1_0;
    case Label1_23:
        return m_label1_23;
    case Label2:
        return m_label2;
    }
    return nullptr;
}

QPushButton *Form1::buttonWidget(Button button) const
{
    return m_command[button];
}

void Form1::setText(Label label, const QString &text)
{
    labelWidget(label)->setText(text);
}

QString Form1::text(Label label) const
{
    return labelWidget(label)->text();
}

void Form1::enable(Button button, bool on)
{
    m_command[button]->setEnabled(on);
}

bool Form1::enabled(Button button) const
{
    return m_command[button]->isEnabled();
}

void Form1::setPicture(int place, const QImage &picture)
{
    m_picture[place] = picture;
    drawPlace(place);
}

void Form1::setStretch(int place, bool on)
{
    m_stretch[place] = on;
    drawPlace(place);
}

void Form1::repaintNow(int place)
{
    m_image1[place]->repaint();
}

// With stretch off a place takes its picture's size; with it on the picture fills the place.
void Form1::drawPlace(int place)
{
    QLabel *label = m_image1[place];
    const QImage &picture = m_picture[place];
    if (!m_stretch[place])
        label->resize(picture.size());
    const qreal ratio = label->devicePixelRatioF();
    // The ten places mostly show the same back at the same size: scale it once for all.
    if (!samePixels(picture, m_scaledFrom) || m_scaled.size() != label->size() * ratio ||
        m_scaled.devicePixelRatio() != ratio) {
        m_scaled = scaledCard(picture, label->size(), ratio);
        m_scaledFrom = picture;
    }
    label->setPixmap(m_scaled);
}
