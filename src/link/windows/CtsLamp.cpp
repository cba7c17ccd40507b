/*
 * Draws a disc in the current fill colour and repaints when that colour changes.
 */
#include "CtsLamp.h"

#include <QPainter>

CtsLamp::CtsLamp(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("shpCts"));
    setFixedSize(14, 14);
}

void CtsLamp::setFillColor(const QColor &color)
{
    if (color == m_fill)
        return;
    m_fill = color;
    update();
}

void CtsLamp::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::black);
    painter.setBrush(m_fill);
    // One pixel less on each side keeps the outline inside the widget.
    painter.drawEllipse(rect().adjusted(1, 1, -1, -1));
}
