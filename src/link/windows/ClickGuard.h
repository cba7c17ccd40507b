// Keeps a button that has just appeared under the pointer from taking a click meant for what was
// there before: the wizard puts its next button where the cancel button was at the moment a
// transfer ends, and a click on the cancel button that the window takes in a moment later must
// not press it. For a short while after it is armed, the button ignores the mouse; keys and
// click() still work.
#pragma once

#include <QElapsedTimer>
#include <QObject>

class QAbstractButton;

class ClickGuard final : public QObject
{
    Q_OBJECT

public:
    // Longer than a queued click takes to be handed on, shorter than anyone reads a page.
    static constexpr int kGuardMs = 400;

    explicit ClickGuard(QAbstractButton *button);

    // The button has just appeared (or taken a new meaning) under the pointer.
    void arm();
    bool isArmed() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QElapsedTimer m_armed;
};
