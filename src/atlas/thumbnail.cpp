#include "atlas/thumbnail.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <array>

#include "klv/plotpainter.h"
#include "platform/atomicfile.h"

namespace dovev {

bool WritePortraitPng(const TPortrait& portrait, int width, int height, const std::string& path)
{
    std::vector<TPointD> points(portrait.X.size());
    for (std::size_t i = 0; i < points.size(); ++i)
        points[i] = {portrait.X[i], portrait.Y[i]};
    const std::array<std::span<const TPointD>, 1> spans{points};
    const TView view = FitView(spans);
    // Small: no grid, no titles, the tick texts in a small font, margins to match.
    TPlotStyle style;
    style.Grid = false;
    style.MinMargins = QMargins(30, 6, 8, 18);
    QImage image(width, height, QImage::Format_RGB32);
    {
        QPainter painter(&image);
        QFont font = painter.font();
        font.setPixelSize(9);
        painter.setFont(font);
        const std::array<TPlotCurve, 1> curves{TPlotCurve{points, false, {}}};
        TPixelPath scratch;
        DrawPlot(painter, image.rect(), style, view, curves, scratch);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return false;
    // The temporary file's name is made unique: several threads write pictures at once.
    return platform::WriteOwnFileAtomic(path,
                                        std::string_view(png.constData(), std::size_t(png.size())));
}

}  // namespace dovev
