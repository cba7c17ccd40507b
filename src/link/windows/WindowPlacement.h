// Where a tool window opens and how wide its table's columns start: rules on plain rectangles and
// widths, so they hold for any screen size and scaling and can be checked without a window.
#pragma once

#include <QList>
#include <QRect>
#include <QSize>

namespace placement {

// Widths for sections that share `width`: each keeps its preferred width while they all fit;
// otherwise the sections above their minimum give up width in proportion to what they hold above
// it. When even the minimums do not fit, the minimums (the table then scrolls). Both lists are
// of one length; a preferred width below its minimum counts as the minimum.
QList<int> fitSections(const QList<int> &preferred, const QList<int> &minimum, int width);

// The frame of a window of `frame` size opening beside `owner` (the owner's frame) within
// `available`: to its right when there is room, else to its left, below or above it; otherwise
// where it covers the least of the owner. The size is cut to the available area first, so the
// result always lies inside it. An empty owner centres the window.
QRect besideOwner(const QRect &owner, QSize frame, const QRect &available);

} // namespace placement
