/*
 * Steps a number held only as text in the buddy box, from two sources that meet in stepBy: the
 * arrow buttons, repeated by a timer, and the Up and Down keys caught by an event filter. Each
 * source keeps its own direction, where 0 means nothing is held, and brackets a hold with
 * mouseDown and mouseUp. The number is read afresh from the box for every step, so typing between
 * steps counts.
 */
#include "UpDownWidget.h"

#include "OptionsRules.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

UpDownWidget::UpDownWidget(QLineEdit *buddy, qint32 minimum, qint32 maximum, qint32 increment,
                           QWidget *parent)
    : QWidget(parent), m_buddy(buddy), m_minimum(minimum), m_maximum(maximum), m_increment(increment)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const auto makeArrow = [this, layout](Qt::ArrowType arrow, const char *name, int direction) {
        auto *button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(name));
        button->setArrowType(arrow);
        // Clicking an arrow leaves the focus where it is, so the text box does not lose it.
        button->setFocusPolicy(Qt::NoFocus);
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        button->setFixedWidth(16);
        connect(button, &QToolButton::pressed, this, [this, direction] { press(direction); });
        connect(button, &QToolButton::released, this, &UpDownWidget::release);
        layout->addWidget(button);
        return button;
    };
    m_up = makeArrow(Qt::UpArrow, "up", +1);
    m_down = makeArrow(Qt::DownArrow, "down", -1);
    m_repeat.setSingleShot(false);
    connect(&m_repeat, &QTimer::timeout, this, &UpDownWidget::autoRepeatTick);
    m_buddy->installEventFilter(this);
}

bool UpDownWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_buddy || !isEnabled())
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        auto *key = static_cast<QKeyEvent *>(event);
        const int direction = key->key() == Qt::Key_Up ? +1 : key->key() == Qt::Key_Down ? -1 : 0;
        // The keypad's arrows carry KeypadModifier and still step; Shift+Up, for example, goes on
        // to the text box.
        if (direction == 0 || key->modifiers() & ~Qt::KeypadModifier)
            return QWidget::eventFilter(watched, event);
        if (event->type() == QEvent::KeyPress) {
            // The first press is the button going down; the keyboard's own repeats are the
            // repeats of an arrow held.
            if (!key->isAutoRepeat() || m_keyDirection != direction) {
                // Going from Up straight to Down ends the first hold before the second begins,
                // keeping the signals paired.
                if (m_keyDirection != 0)
                    emit mouseUp();
                m_keyDirection = direction;
                emit mouseDown();
            }
            stepBy(direction);
        } else if (!key->isAutoRepeat() && m_keyDirection == direction) {
            // Releases that belong to auto-repeat, or to a key the other one has replaced, do not
            // end the hold.
            m_keyDirection = 0;
            emit mouseUp();
        }
        return true;
    }
    // Once the focus is gone the key's release arrives elsewhere, so the hold ends here.
    if (event->type() == QEvent::FocusOut && m_keyDirection != 0) {
        m_keyDirection = 0;
        emit mouseUp();
    }
    return QWidget::eventFilter(watched, event);
}

qint32 UpDownWidget::value() const
{
    return TypedInt32(m_buddy->text());
}

void UpDownWidget::setValue(qint32 value)
{
    m_buddy->setText(QString::number(value));
}

void UpDownWidget::autoRepeatTick()
{
    if (m_direction == 0)
        return;
    // The first tick comes after 400 ms; from then on the pace is 50 ms.
    m_repeat.setInterval(kRepeatIntervalMs);
    stepBy(m_direction);
}

void UpDownWidget::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        release();
    QWidget::changeEvent(event);
}

void UpDownWidget::hideEvent(QHideEvent *event)
{
    release();
    QWidget::hideEvent(event);
}

void UpDownWidget::press(int direction)
{
    // mouseDown goes out before the step, so a directly connected slot that calls setIncrement
    // already affects the first one.
    m_direction = direction;
    emit mouseDown();
    stepBy(direction);
    m_repeat.start(kRepeatDelayMs);
}

void UpDownWidget::release()
{
    // Button release, disabling and hiding can all lead here for one press; only the first emits
    // mouseUp.
    if (m_direction == 0)
        return;
    m_direction = 0;
    m_repeat.stop();
    emit mouseUp();
}

void UpDownWidget::stepBy(int direction)
{
    // The sum is taken in 64 bits so it cannot overflow before clamping, which needs minimum <=
    // maximum. With maximum 99 and increment 5, 98 steps up to 99, and a typed 150 steps down to
    // 99. At 99 another step up changes nothing and emits no valueChanged.
    const qint64 current = value();
    const qint64 next = std::clamp<qint64>(current + qint64(direction) * m_increment, m_minimum, m_maximum);
    if (next == current)
        return;
    setValue(static_cast<qint32>(next));
    emit valueChanged(static_cast<qint32>(next));
}
