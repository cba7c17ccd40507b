// Windows laid out for a screen of 1024×768 or more, opened on smaller or scaled screens: at 200 %
// a 1920×1080 laptop screen gives a window only 960×540 logical pixels less its panels. A window
// keeps its designed size where that fits; where it does not, it is given the room there is and
// its page scrolls, and it is never placed partly off the screen.
#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

namespace screenfit {

// The frame moved (and, when larger than the area, shrunk) so that it lies within the area.
QRect FitFrame(const QRect &frame, const QRect &area);

// What the window manager's frame adds around a top-level window: the real margins once the
// window has been shown with a frame, until then an estimate from the style (a title bar and
// thin borders), so that a window measured before it is shown does not come out too tall.
QMargins FrameMargins(const QWidget *window);

// The size a window may have inside the area, its frame around it.
QSize RoomIn(const QWidget *window, const QRect &area);

// The size a window of the designed size may have on the toolkit's screen around the point: the
// designed size where it fits with its frame, else as much as the area holds. An invalid size
// when no screen is known.
QSize RoomFor(const QWidget *window, const QSize &designed, const QPoint &near);

// Moves a top-level window (its frame) within the toolkit's screen area around its centre, or
// around the point given; a window larger than the area is shrunk as far as its minimum size
// allows. Nothing happens when no screen is known.
void PlaceWithinScreen(QWidget *window);
void PlaceWithinScreen(QWidget *window, const QPoint &near);

// A window manager frames a window only once it is shown, and then may give it a frame taller
// than the estimate: on the window's first move or resize after that, its frame is placed within
// the screen again (once).
void PlaceAgainOnceFramed(QWidget *window);

} // namespace screenfit
