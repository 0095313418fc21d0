// The about box's picture: an 8-pin chip on two bus lines, with the clock and
// data waveforms above it and the module's name beside it.
#include "res/AboutPicture.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace artwork {

namespace {

constexpr int kWidth = 139;
constexpr int kHeight = 53;

// A non-zero level lies at y and a zero level 6 pixels lower, each 7 pixels long. The first lineTo
// in the loop draws the vertical edge where the level changes. With y = 3 and levels 1, 0 the path
// runs (4,3), (11,3), (11,9), (18,9). Needs at least one level, as levels[0] is read first.
void DrawWave(QPainter& p, int y, const QColor& colour, const int* levels, int count)
{
    p.setPen(QPen(colour, 1));
    QPainterPath path;
    const int step = 7;
    int x = 4;
    path.moveTo(x, y + (levels[0] ? 0 : 6));
    for (int i = 0; i < count; ++i) {
        const int level = y + (levels[i] ? 0 : 6);
        path.lineTo(x, level);
        x += step;
        path.lineTo(x, level);
    }
    p.drawPath(path);
}

void DrawChip(QPainter& p)
{
    const QRect body(12, 24, 30, 22);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x30, 0x30, 0x38));
    p.drawRoundedRect(body, 2, 2);
    p.setBrush(QColor(0x90, 0x90, 0x98));
    p.drawEllipse(QPoint(16, 28), 2, 2);
    p.setBrush(QColor(0xc0, 0xc0, 0xc8));
    // Pins start at x = 15, 22, 29 and 36. The upper ones fill rows 20 to 23 and end where the
    // body begins at 24; the lower ones start at 46, just below it.
    for (int i = 0; i < 4; ++i) {
        p.drawRect(15 + i * 7, 20, 3, 4);
        p.drawRect(15 + i * 7, 46, 3, 4);
    }
}

}  // namespace

QImage AboutPicture()
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);

    QLinearGradient sky(0, 0, kWidth, kHeight);
    sky.setColorAt(0, QColor(0xf4, 0xf7, 0xfb));
    sky.setColorAt(1, QColor(0xc8, 0xd6, 0xea));
    // A new image holds undefined pixels, so this fill must cover all of it before anything else
    // is drawn.
    p.fillRect(image.rect(), sky);

    static const int scl[] = {1, 0, 1, 0, 1, 0, 1, 0, 1};
    static const int sda[] = {1, 1, 0, 0, 1, 1, 0, 1, 1};
    DrawWave(p, 3, QColor(0x00, 0x40, 0xa0), scl, 9);
    DrawWave(p, 12, QColor(0xb0, 0x20, 0x20), sda, 9);
    DrawChip(p);

    QFont title("Sans");
    // Sized in pixels, not points, so the text keeps its fit in the fixed picture at any screen
    // resolution.
    title.setPixelSize(17);
    title.setBold(true);
    p.setFont(title);
    p.setPen(QColor(0x10, 0x30, 0x70));
    p.drawText(QRect(50, 18, 88, 20), Qt::AlignLeft | Qt::AlignVCenter, "Wendra");

    QFont subtitle("Sans");
    subtitle.setPixelSize(10);
    p.setFont(subtitle);
    p.setPen(QColor(0x40, 0x40, 0x48));
    p.drawText(QRect(50, 36, 88, 14), Qt::AlignLeft | Qt::AlignVCenter, "I\u00b2C simulation");

    p.setPen(QColor(0x70, 0x80, 0x98));
    p.setBrush(Qt::NoBrush);
    // A one-pixel outline reaches one pixel beyond the rectangle's width and height, hence the -1,
    // which keeps the right and bottom edges inside the image.
    p.drawRect(image.rect().adjusted(0, 0, -1, -1));
    return image;
}

}  // namespace artwork
