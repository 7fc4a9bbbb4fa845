#pragma once
// Pictures the program draws itself (the list's icons, the About window's pictures) instead of
// shipping image files: one way of making a pixmap that stays sharp on high-density screens.

#include <QPainter>
#include <QPixmap>

namespace dovev {

// A transparent pixmap of `width` × `height` logical pixels at the device pixel ratio `scale`,
// with `draw(painter)` run on it antialiased.
template <typename Draw>
QPixmap DrawPixmap(int width, int height, int scale, Draw&& draw)
{
    QPixmap pixmap(width * scale, height * scale);
    pixmap.setDevicePixelRatio(scale);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    painter.end();
    return pixmap;
}

}  // namespace dovev
