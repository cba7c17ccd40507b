#include "UpDownWidget.h"

#include "OptionsRules.h"

#include <QEvent>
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
    m_direction = direction;
    emit mouseDown();
    stepBy(direction);
    m_repeat.start(kRepeatDelayMs);
}

void UpDownWidget::release()
{
    if (m_direction == 0)
        return;
    m_direction = 0;
    m_repeat.stop();
    emit mouseUp();
}

void UpDownWidget::stepBy(int direction)
{
    const qint64 current = value();
    const qint64 next = std::clamp<qint64>(current + qint64(direction) * m_increment, m_minimum, m_maximum);
    if (next == current)
        return;
    setValue(static_cast<qint32>(next));
    emit valueChanged(static_cast<qint32>(next));
}
