/*
 * Sizes and places top-level windows by their outer frame, not just their client area.
 * FrameMargins supplies the frame's thickness, RoomIn subtracts it from a screen area, and RoomFor
 * and PlaceWithinScreen work from the result. FitFrame is plain rectangle arithmetic and touches
 * no window. PlaceAgainOnceFramed repeats the placement later, when real margins have replaced the
 * estimate.
 */
#include "ScreenFit.h"

#include "Toolkit.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPointer>
#include <QTimer>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace screenfit {

QRect FitFrame(const QRect &frame, const QRect &area)
{
    if (area.isEmpty())
        return frame;
    // Shrinking comes first because std::clamp needs its lower bound not to exceed its upper one;
    // with the size bounded to the area, that holds on both axes.
    QRect fitted(frame.topLeft(), frame.size().boundedTo(area.size()));
    // The title bar is what the window is moved by: it goes on the screen first.
    fitted.moveLeft(std::clamp(fitted.left(), area.left(), area.right() - fitted.width() + 1));
    // QRect::bottom() is top + height - 1, hence the + 1. In an area 540 high from y = 0, a frame
    // 500 high gets 539 - 500 + 1 = 40 as its lowest top.
    fitted.moveTop(std::clamp(fitted.top(), area.top(), area.bottom() - fitted.height() + 1));
    return fitted;
}

QMargins FrameMargins(const QWidget *window)
{
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    // Equal rectangles mean that no frame is known yet, so the estimate below is used even for a
    // window that has been created.
    if (window->testAttribute(Qt::WA_WState_Created) && frame != inner)
        return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                frame.bottom() - inner.bottom()};
    const int titleBar = std::max(window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window),
                                  window->fontMetrics().height() + 12);
    constexpr int border = 4;
    return {border, titleBar + border, border, border};
}

QSize RoomIn(const QWidget *window, const QRect &area)
{
    // With margins of 4, 32, 4 and 4 (left, top, right, bottom), an area of 960×540 leaves
    // 952×504.
    return area.size().shrunkBy(FrameMargins(window));
}

QSize RoomFor(const QWidget *window, const QSize &designed, const QPoint &near)
{
    const QRect area = toolkit().availableScreenArea(near);
    if (area.isEmpty())
        return {};
    return designed.boundedTo(RoomIn(window, area));
}

void PlaceWithinScreen(QWidget *window)
{
    PlaceWithinScreen(window, window->frameGeometry().center());
}

void PlaceWithinScreen(QWidget *window, const QPoint &near)
{
    const QRect area = toolkit().availableScreenArea(near);
    if (area.isEmpty())
        return;
    const QSize room = RoomIn(window, area);
    // Resized before the frame rectangle is computed, so that the position is worked out from the
    // final size. expandedTo comes last: the minimum size wins over the room.
    if (window->width() > room.width() || window->height() > room.height())
        window->resize(window->size().boundedTo(room).expandedTo(window->minimumSize()));
    const QRect frameRect(window->pos(), window->size().grownBy(FrameMargins(window)));
    // Only the position is taken from the result. A window whose minimum size exceeds the area
    // therefore keeps its size and lands at the area's top left corner.
    const QRect fitted = FitFrame(frameRect, area);
    if (fitted.topLeft() != frameRect.topLeft())
        window->move(fitted.topLeft());
}

namespace {

// Waits for the first move or resize that shows a real frame, acts once and deletes itself. It is
// a child of the window, so it cannot outlive it.
class FramedWatch final : public QObject
{
public:
    explicit FramedWatch(QWidget *window) : QObject(window), m_window(window)
    {
        window->installEventFilter(this);
        // A window manager that never moves the window (or none at all) leaves nothing to wait for.
        QTimer::singleShot(2000, this, [this] { deleteLater(); });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && m_window && m_window->isVisible() &&
            (event->type() == QEvent::Move || event->type() == QEvent::Resize) &&
            m_window->frameGeometry() != m_window->geometry()) {
            // Removed at once, because deleteLater leaves this object alive until the event loop
            // runs, and the placement itself causes moves and resizes.
            m_window->removeEventFilter(this);
            // Placement waits until the current event has been handled. The timer's context is the
            // window and the lambda holds its own QPointer, so neither depends on this object,
            // which is deleted below.
            QTimer::singleShot(0, m_window, [window = m_window] {
                if (window)
                    PlaceWithinScreen(window);
            });
            deleteLater();
        }
        // The event is only observed; the window still receives it.
        return false;
    }

private:
    QPointer<QWidget> m_window;
};

} // namespace

void PlaceAgainOnceFramed(QWidget *window)
{
    new FramedWatch(window);
}

} // namespace screenfit
