/*
 * Draws one line of text on a strip whose height follows the font, with the lamp laid out as a
 * child widget at the right. showMessage stores text and colour, and paintEvent draws from those
 * two fields.
 */
#include "BottomMessageStrip.h"

#include "CtsLamp.h"

#include <QHBoxLayout>
#include <QPainter>

BottomMessageStrip::BottomMessageStrip(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pctBottomMsg"));
    setAutoFillBackground(true);
    setFixedHeight(fontMetrics().height() + 10);
    m_lamp = new CtsLamp(this);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 8, 0);
    layout->addStretch();
    layout->addWidget(m_lamp, 0, Qt::AlignVCenter);
}

void BottomMessageStrip::showMessage(const QString &text, const QColor &color)
{
    m_text = text;
    m_color = color;
    // repaint() paints before it returns, where update() would wait for the event loop, so the
    // message shows even if the caller goes on working.
    repaint();
}

void BottomMessageStrip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(0, 0, width(), 0);
    if (m_text.isEmpty())
        return;
    const QFontMetrics metrics = fontMetrics();
    const int left = metrics.horizontalAdvance(QLatin1Char(' '));
    const int top = height() / 2 - metrics.height() / 2;
    painter.setPen(m_color);
    painter.drawText(QRect(left, top, width() - left, metrics.height()), Qt::AlignLeft | Qt::AlignTop,
                     m_text);
}
