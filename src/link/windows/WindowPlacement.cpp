#include "WindowPlacement.h"

#include "ScreenFit.h"

#include <algorithm>
#include <numeric>

namespace placement {

QList<int> fitSections(const QList<int> &preferred, const QList<int> &minimum, int width)
{
    QList<int> widths;
    for (qsizetype i = 0; i < preferred.size(); ++i)
        widths << std::max(preferred[i], minimum.value(i));
    const int wanted = std::accumulate(widths.begin(), widths.end(), 0);
    const int least = std::accumulate(minimum.begin(), minimum.end(), 0);
    if (wanted <= width)
        return widths;
    if (least >= width)
        return minimum;
    // Each section keeps its minimum and a share of what is left above the minimums, rounded
    // down; the columns lost to rounding go to the first sections that can take them.
    const qint64 spare = wanted - least;
    const qint64 room = width - least;
    int given = 0;
    for (qsizetype i = 0; i < widths.size(); ++i) {
        const int above = widths[i] - minimum[i];
        widths[i] = minimum[i] + static_cast<int>(above * room / spare);
        given += widths[i];
    }
    for (qsizetype i = 0; i < widths.size() && given < width; ++i) {
        if (widths[i] < std::max(preferred[i], minimum[i])) {
            ++widths[i];
            ++given;
        }
    }
    return widths;
}

QRect besideOwner(const QRect &owner, QSize frame, const QRect &available)
{
    frame = frame.boundedTo(available.size());
    const auto inside = [&](QPoint at) { return screenfit::FitFrame(QRect(at, frame), available); };
    if (owner.isEmpty())
        return inside(available.topLeft() + QPoint((available.width() - frame.width()) / 2,
                                                   (available.height() - frame.height()) / 2));

    const QRect candidates[] = {
        inside(QPoint(owner.right() + 1, owner.top())),
        inside(QPoint(owner.left() - frame.width(), owner.top())),
        inside(QPoint(owner.left(), owner.bottom() + 1)),
        inside(QPoint(owner.left(), owner.top() - frame.height())),
    };
    // The first that leaves the owner uncovered, else the one that covers the least of it.
    const QRect *best = nullptr;
    qint64 bestCovered = 0;
    for (const QRect &candidate : candidates) {
        const QRect covered = candidate.intersected(owner);
        const qint64 area = covered.isEmpty() ? 0 : qint64(covered.width()) * covered.height();
        if (!best || area < bestCovered) {
            best = &candidate;
            bestCovered = area;
        }
        if (area == 0)
            break;
    }
    return *best;
}

} // namespace placement
