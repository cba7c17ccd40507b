#include "ScreenFit.h"

#include "Toolkit.h"

#include <QFontMetrics>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace screenfit {

QRect FitFrame(const QRect &frame, const QRect &area)
{
    if (area.isEmpty())
        return frame;
    QRect fitted(frame.topLeft(), frame.size().boundedTo(area.size()));
    // The title bar is what the window is moved by: it goes on the screen first.
    fitted.moveLeft(std::clamp(fitted.left(), area.left(), area.right() - fitted.width() + 1));
    fitted.moveTop(std::clamp(fitted.top(), area.top(), area.bottom() - fitted.height() + 1));
    return fitted;
}

QMargins FrameMargins(const QWidget *window)
{
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    if (window->testAttribute(Qt::WA_WState_Created) && frame != inner)
        return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                frame.bottom() - inner.bottom()};
    const int titleBar = std::max(window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window),
                                  window->fontMetrics().height() + 12);
    constexpr int border = 4;
    return {border, titleBar + border, border, border};
}

QSize RoomFor(const QWidget *window, const QSize &designed, const QPoint &near)
{
    const QRect area = toolkit().availableScreenArea(near);
    if (area.isEmpty())
        return {};
    const QMargins frame = FrameMargins(window);
    const QSize room(area.width() - frame.left() - frame.right(), area.height() - frame.top() - frame.bottom());
    return designed.boundedTo(room);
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
    const QMargins frame = FrameMargins(window);
    const QSize room(area.width() - frame.left() - frame.right(), area.height() - frame.top() - frame.bottom());
    if (window->width() > room.width() || window->height() > room.height())
        window->resize(window->size().boundedTo(room).expandedTo(window->minimumSize()));
    const QRect frameRect(window->pos(), window->size().grownBy(frame));
    const QRect fitted = FitFrame(frameRect, area);
    if (fitted.topLeft() != frameRect.topLeft())
        window->move(fitted.topLeft());
}

QRect BesideFrame(const QSize &frameSize, const QRect &other, const QRect &area)
{
    const int top = std::clamp(other.top(), area.top(), std::max(area.top(), area.bottom() - frameSize.height() + 1));
    const int left = std::clamp(other.left(), area.left(), std::max(area.left(), area.right() - frameSize.width() + 1));
    const QRect candidates[] = {
        QRect(QPoint(other.right() + 1, top), frameSize),
        QRect(QPoint(other.left() - frameSize.width(), top), frameSize),
        QRect(QPoint(left, other.bottom() + 1), frameSize),
        QRect(QPoint(left, other.top() - frameSize.height()), frameSize),
    };
    if (area.isEmpty())
        return candidates[0];
    for (const QRect &candidate : candidates) {
        if (area.contains(candidate))
            return candidate;
    }
    // No side has room: the side with the most, kept on the screen.
    const auto room = [&](const QRect &candidate) {
        const QRect seen = candidate.intersected(area);
        return seen.width() * seen.height();
    };
    const QRect *best = std::max_element(std::begin(candidates), std::end(candidates),
                                         [&](const QRect &a, const QRect &b) { return room(a) < room(b); });
    return FitFrame(*best, area);
}

} // namespace screenfit
