// Draws the three pictures of the transfer wizard: the device being prepared with its cables
// connected and the power switch off (Step1.bmp), switched on while the settings are transferred
// (Step2.bmp), and switched off again once the transfer has finished (Step3.bmp).
//
// Usage: make_pictures <output folder>
//
// The letters ON and OFF are drawn as strokes rather than with a font, so the pictures come out
// the same on every machine and the program needs no windowing platform.
#include <QColor>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>
#include <QString>

#include <cstdio>

namespace {

constexpr int kSize = 200;

enum class Step
{
    Prepare = 1,
    SwitchOn = 2,
    SwitchOff = 3
};

const QColor kOutline(0x4A, 0x50, 0x58);
const QColor kCable(0x2E, 0x32, 0x38);
const QColor kOnGreen(0x1E, 0xA0, 0x3C);
const QColor kOffRed(0xD2, 0x32, 0x28);
const QColor kInactive(0xA8, 0xAC, 0xB2);
const QColor kArrow(0xE8, 0x6A, 0x10);

// One upper-case letter of "ON"/"OFF" in the box (x, y, w, h).
void drawLetter(QPainter &p, QChar letter, qreal x, qreal y, qreal w, qreal h)
{
    QPainterPath path;
    if (letter == u'O') {
        path.addEllipse(QRectF(x, y, w, h));
    } else if (letter == u'N') {
        path.moveTo(x, y + h);
        path.lineTo(x, y);
        path.lineTo(x + w, y + h);
        path.lineTo(x + w, y);
    } else if (letter == u'F') {
        path.moveTo(x, y + h);
        path.lineTo(x, y);
        path.lineTo(x + w, y);
        path.moveTo(x, y + h / 2);
        path.lineTo(x + w * 0.8, y + h / 2);
    }
    p.drawPath(path);
}

// A word of the letters above, its right edge at `right`.
void drawWord(QPainter &p, const QString &word, qreal right, qreal top, const QColor &color, qreal weight)
{
    constexpr qreal w = 5.5, h = 8, gap = 2.5;
    p.setPen(QPen(color, weight, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    qreal x = right - word.size() * w - (word.size() - 1) * gap;
    for (QChar c : word) {
        drawLetter(p, c, x, top, w, h);
        x += w + gap;
    }
}

void drawBackground(QPainter &p)
{
    QLinearGradient wall(0, 0, 0, 150);
    wall.setColorAt(0, QColor(0xF4, 0xF7, 0xFA));
    wall.setColorAt(1, QColor(0xDD, 0xE5, 0xEE));
    p.fillRect(QRectF(0, 0, kSize, 150), wall);
    QLinearGradient desk(0, 150, 0, kSize);
    desk.setColorAt(0, QColor(0xD8, 0xC0, 0x98));
    desk.setColorAt(1, QColor(0xC2, 0xA6, 0x7A));
    p.fillRect(QRectF(0, 150, kSize, kSize - 150), desk);
    p.setPen(QPen(QColor(0xA8, 0x8C, 0x62), 1));
    p.drawLine(QPointF(0, 150.5), QPointF(kSize, 150.5));
}

// The personal computer on the left: a notebook whose screen shows how far the transfer is.
void drawComputer(QPainter &p, Step step)
{
    p.save();
    p.translate(0, 16);
    p.setPen(QPen(kOutline, 1.2));
    p.setBrush(QColor(0x5A, 0x60, 0x6A));
    p.drawRoundedRect(QRectF(10, 70, 74, 54), 3, 3);
    const QRectF screen(14, 74, 66, 46);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xD4, 0xE8, 0xF8));
    p.drawRect(screen);

    // A window on the screen: title bar and a few lines of text.
    p.setBrush(QColor(0x3C, 0x78, 0xC8));
    p.drawRect(QRectF(18, 78, 58, 6));
    p.setBrush(QColor(0xFF, 0xFF, 0xFF));
    p.drawRect(QRectF(18, 84, 58, 32));
    p.setBrush(QColor(0xB8, 0xC0, 0xCA));
    p.drawRect(QRectF(22, 88, 40, 2.5));
    p.drawRect(QRectF(22, 93, 32, 2.5));

    const QRectF bar(22, 104, 50, 6);
    if (step == Step::Prepare) {
        // The wizard's "next" button.
        p.setPen(QPen(kOutline, 0.8));
        p.setBrush(QColor(0xE6, 0xEA, 0xEF));
        p.drawRoundedRect(QRectF(52, 103, 20, 9), 1.5, 1.5);
    } else {
        p.setPen(QPen(kOutline, 0.8));
        p.setBrush(Qt::white);
        p.drawRect(bar);
        const qreal done = step == Step::SwitchOn ? 0.6 : 1.0;
        p.setPen(Qt::NoPen);
        p.setBrush(kOnGreen);
        p.drawRect(QRectF(bar.left() + 1, bar.top() + 1, (bar.width() - 2) * done, bar.height() - 2));
    }
    if (step == Step::SwitchOff) {
        p.setPen(QPen(kOnGreen, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({QPointF(64, 91), QPointF(67, 95), QPointF(73, 87)}));
    }

    // Keyboard part of the notebook.
    p.setPen(QPen(kOutline, 1.2));
    p.setBrush(QColor(0xB4, 0xBA, 0xC2));
    p.drawPolygon(QPolygonF({QPointF(8, 124), QPointF(86, 124), QPointF(94, 134), QPointF(0, 134)}));
    p.setPen(QPen(QColor(0x8A, 0x90, 0x98), 0.8));
    for (qreal x = 12; x < 84; x += 6)
        p.drawLine(QPointF(x, 127), QPointF(x - 1, 131));
    p.restore();
}

// A plug: a short body with the cable leaving it on one side.
void drawPlug(QPainter &p, const QRectF &body)
{
    p.setPen(QPen(kCable, 1));
    p.setBrush(QColor(0x60, 0x66, 0x6E));
    p.drawRoundedRect(body, 1.5, 1.5);
}

void drawCables(QPainter &p)
{
    QPen cable(kCable, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);

    // USB cable from the side of the notebook to the left side of the device.
    QPainterPath usb;
    usb.moveTo(96, 146);
    usb.cubicTo(110, 178, 96, 168, 110, 124);
    p.setPen(cable);
    p.setBrush(Qt::NoBrush);
    p.drawPath(usb);
    drawPlug(p, QRectF(90, 143, 8, 6));
    drawPlug(p, QRectF(108, 117, 8, 7));

    // DC cable from the right side of the device down to the AC adapter on the desk, and on to
    // the wall socket beyond the picture's edge.
    QPainterPath dc;
    dc.moveTo(192, 112);
    dc.cubicTo(200, 120, 198, 150, 180, 162);
    p.setPen(QPen(kCable, 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(dc);
    drawPlug(p, QRectF(189, 108, 6, 7));
    p.setPen(QPen(kCable, 1));
    p.setBrush(QColor(0x3A, 0x3E, 0x44));
    p.drawRoundedRect(QRectF(150, 158, 32, 18), 3, 3);
    QPainterPath mains;
    mains.moveTo(150, 170);
    mains.cubicTo(120, 176, 140, 192, 100, 190);
    mains.lineTo(0, 190);
    p.setPen(QPen(kCable, 2.2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(mains);
}

// The device: a box with its status lamp and the power switch, drawn large with its ON and OFF
// marks so the switch position is the first thing the eye finds.
void drawDevice(QPainter &p, Step step)
{
    const bool on = step == Step::SwitchOn;
    const QRectF body(112, 64, 80, 84);
    QLinearGradient shade(body.topLeft(), body.bottomLeft());
    shade.setColorAt(0, QColor(0xFA, 0xF8, 0xF2));
    shade.setColorAt(1, QColor(0xE2, 0xDE, 0xD4));
    p.setPen(QPen(kOutline, 1.4));
    p.setBrush(shade);
    p.drawRoundedRect(body, 6, 6);

    // Speaker grille.
    p.setPen(QPen(QColor(0xB0, 0xAC, 0xA4), 1.6, Qt::SolidLine, Qt::RoundCap));
    for (qreal y = 118; y <= 138; y += 5)
        p.drawLine(QPointF(122, y), QPointF(150, y));

    // Status lamp: lit while the device is on.
    const QPointF lamp(126, 78);
    if (on) {
        QRadialGradient glow(lamp, 13);
        glow.setColorAt(0, QColor(0x60, 0xFF, 0x70, 200));
        glow.setColorAt(1, QColor(0x60, 0xFF, 0x70, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawEllipse(lamp, 13, 13);
    }
    p.setPen(QPen(kOutline, 1));
    p.setBrush(on ? QColor(0x3C, 0xE0, 0x50) : QColor(0x6E, 0x72, 0x76));
    p.drawEllipse(lamp, 5, 5);

    // Slide switch: ON at the top, OFF at the bottom, the knob at the active end.
    const QRectF slot(166, 74, 16, 36);
    p.setPen(QPen(kOutline, 1.2));
    p.setBrush(QColor(0x4C, 0x52, 0x5A));
    p.drawRoundedRect(slot, 3, 3);
    const QRectF knob = on ? QRectF(168, 76, 12, 15) : QRectF(168, 93, 12, 15);
    p.setBrush(on ? kOnGreen : kOffRed);
    p.setPen(QPen(QColor(0x30, 0x30, 0x30), 1));
    p.drawRoundedRect(knob, 2, 2);
    p.setPen(QPen(QColor(255, 255, 255, 150), 1));
    for (qreal y = knob.top() + 4; y < knob.bottom() - 2; y += 3)
        p.drawLine(QPointF(knob.left() + 3, y), QPointF(knob.right() - 3, y));

    drawWord(p, QStringLiteral("ON"), 162, 78, on ? kOnGreen : kInactive, on ? 1.8 : 1.2);
    drawWord(p, QStringLiteral("OFF"), 162, 97, on ? kInactive : kOffRed, on ? 1.2 : 1.8);
}

// A bold arrow from `from` to `to`, pointing at what the user has to do.
void drawArrow(QPainter &p, QPointF from, QPointF to)
{
    const QLineF line(from, to);
    QLineF head = line;
    head.setLength(7);
    const QPointF back = line.pointAt(1 - 7 / line.length());
    const QLineF normal = line.normalVector().unitVector();
    const QPointF side(normal.dx() * 5, normal.dy() * 5);
    p.setPen(QPen(kArrow, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(from, back);
    p.setPen(Qt::NoPen);
    p.setBrush(kArrow);
    p.drawPolygon(QPolygonF({to, back + side, back - side}));
}

void drawHints(QPainter &p, Step step)
{
    switch (step) {
    case Step::Prepare:
        // Plug in the USB cable and the DC plug.
        drawArrow(p, QPointF(80, 170), QPointF(94, 154));
        drawArrow(p, QPointF(186, 86), QPointF(192, 104));
        break;
    case Step::SwitchOn:
        drawArrow(p, QPointF(174, 136), QPointF(174, 114));
        break;
    case Step::SwitchOff:
        drawArrow(p, QPointF(174, 44), QPointF(174, 70));
        break;
    }
}

QImage drawStep(Step step)
{
    QImage image(kSize, kSize, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    drawBackground(p);
    drawComputer(p, step);
    drawCables(p);
    drawDevice(p, step);
    drawHints(p, step);
    p.end();
    // 24 bits per pixel in the file: the wizard loads plain bitmaps.
    return image.convertToFormat(QImage::Format_RGB888);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_pictures <output folder>\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    for (Step step : {Step::Prepare, Step::SwitchOn, Step::SwitchOff}) {
        const QString path = folder.filePath(QStringLiteral("Step%1.bmp").arg(static_cast<int>(step)));
        if (!drawStep(step).save(path, "BMP")) {
            std::fprintf(stderr, "make_pictures: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
