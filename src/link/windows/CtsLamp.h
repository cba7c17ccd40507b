// The small filled circle that shows the state of the cable's CTS line.
#pragma once

#include <QColor>
#include <QWidget>

class CtsLamp final : public QWidget
{
    Q_OBJECT

public:
    explicit CtsLamp(QWidget *parent = nullptr);

    // Black until the line is first looked at; then green (CTS on) or red (off).
    QColor fillColor() const { return m_fill; }
    void setFillColor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_fill = Qt::black;
};
