/*
 * Filters the button's mouse events: for kGuardMs after arm(), presses, releases and double clicks
 * are swallowed.
 */
#include "ClickGuard.h"

#include <QAbstractButton>
#include <QEvent>

ClickGuard::ClickGuard(QAbstractButton *button) : QObject(button)
{
    button->installEventFilter(this);
}

void ClickGuard::arm()
{
    m_armed.start();
}

bool ClickGuard::isArmed() const
{
    // Before the first arm() the timer is invalid, so the button reacts to the mouse.
    return m_armed.isValid() && m_armed.elapsed() < kGuardMs;
}

bool ClickGuard::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        if (isArmed())
            return true;
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
