// The strip along the bottom edge of the transfer wizard: one message drawn in black or red,
// kept until it is replaced or cleared, and the CTS lamp at its right end.
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

class CtsLamp;

class BottomMessageStrip final : public QWidget
{
    Q_OBJECT

public:
    explicit BottomMessageStrip(QWidget *parent = nullptr);

    // Clears the strip, then draws the text (nothing for an empty text) one blank's width from
    // the left edge, centred vertically.
    void showMessage(const QString &text, const QColor &color);
    void clear() { showMessage(QString(), m_color); }

    QString text() const { return m_text; }
    QColor color() const { return m_color; }
    CtsLamp *lamp() const { return m_lamp; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    QColor m_color = Qt::black;
    CtsLamp *m_lamp = nullptr;
};
