#include "mainwindow/icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "ui/drawing.h"

namespace dovev {

namespace {

constexpr int IconSize = 16;

// Draws at the device pixel ratio of 1 and 2, so that high-density screens get a sharp one.
template <typename Draw>
QIcon DrawIcon(Draw draw)
{
    QIcon icon;
    for (const int scale : {1, 2})
        icon.addPixmap(DrawPixmap(IconSize, IconSize, scale, draw));
    return icon;
}

}  // namespace

QIcon FolderIcon()
{
    return DrawIcon([](QPainter& p) {
        const QColor edge(150, 105, 20);
        p.setPen(QPen(edge, 1));
        // The tab at the back, then the body in front of it.
        QPainterPath back;
        back.moveTo(1.5, 13.5);
        back.lineTo(1.5, 3.5);
        back.lineTo(6.0, 3.5);
        back.lineTo(7.5, 5.0);
        back.lineTo(14.5, 5.0);
        back.lineTo(14.5, 13.5);
        back.closeSubpath();
        p.setBrush(QColor(226, 176, 60));
        p.drawPath(back);
        p.setBrush(QColor(252, 214, 110));
        p.drawRoundedRect(QRectF(1.5, 6.5, 13.0, 7.0), 1.0, 1.0);
    });
}

QIcon UpDirIcon()
{
    return DrawIcon([](QPainter& p) {
        // An arrow that rises and bends back to the left: "one level up".
        const QColor green(30, 130, 50);
        p.setPen(QPen(green, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        QPainterPath shaft;
        shaft.moveTo(13.0, 14.0);
        shaft.lineTo(13.0, 8.0);
        shaft.quadTo(13.0, 5.0, 10.0, 5.0);
        shaft.lineTo(5.0, 5.0);
        p.drawPath(shaft);
        p.setPen(Qt::NoPen);
        p.setBrush(green);
        QPainterPath head;
        head.moveTo(1.0, 5.0);
        head.lineTo(6.5, 0.5);
        head.lineTo(6.5, 9.5);
        head.closeSubpath();
        p.drawPath(head);
    });
}

QIcon SwatchIcon(const QColor& color)
{
    return DrawIcon([color](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QColor(64, 64, 64));  // white and black both need an edge to be seen
        p.setBrush(color);
        p.drawRect(1, 2, IconSize - 3, IconSize - 5);
    });
}

}  // namespace dovev
