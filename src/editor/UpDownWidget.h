// An up-down spinner bound to a text box: the arrows step the number shown in the text box and
// write the result back into it, so the text box's own change handling stores the value. Holding
// an arrow repeats the step from a timer; the step may change while the arrow is held. The Up and
// Down keys in the text box do what the arrows do: a key held down repeats like an arrow held.
#pragma once

#include <QTimer>
#include <QWidget>

class QLineEdit;
class QToolButton;

class UpDownWidget final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UpDownWidget)

public:
    // Delay before an arrow that is held starts repeating, and the pace of the repeats.
    static constexpr int kRepeatDelayMs = 400;
    static constexpr int kRepeatIntervalMs = 50;

    UpDownWidget(QLineEdit *buddy, qint32 minimum, qint32 maximum, qint32 increment,
                 QWidget *parent = nullptr);

    qint32 minimum() const { return m_minimum; }
    qint32 maximum() const { return m_maximum; }
    qint32 increment() const { return m_increment; }
    void setIncrement(qint32 increment) { m_increment = increment; }

    // The number the text box shows (its leading number; 0 when there is none).
    qint32 value() const;
    // Shows the value in the text box as it is, also outside the range: the range only bounds
    // what the arrows produce.
    void setValue(qint32 value);

    QToolButton *upButton() const { return m_up; }
    QToolButton *downButton() const { return m_down; }
    // The timer that repeats the step while an arrow is held.
    const QTimer &repeatTimer() const { return m_repeat; }

public slots:
    // One repeat of the arrow being held; nothing when no arrow is held.
    void autoRepeatTick();

signals:
    void mouseDown();
    void mouseUp();
    // After the arrows changed the value and the text box shows it.
    void valueChanged(qint32 value);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // An arrow that is disabled or hidden while held is let go.
    void changeEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void press(int direction);
    void release();
    void stepBy(int direction);

    QLineEdit *m_buddy;
    QToolButton *m_up = nullptr;
    QToolButton *m_down = nullptr;
    QTimer m_repeat;
    qint32 m_minimum;
    qint32 m_maximum;
    qint32 m_increment;
    int m_direction = 0;    // +1 or -1 while an arrow is held
    int m_keyDirection = 0; // +1 or -1 while the Up or Down key is held
};
