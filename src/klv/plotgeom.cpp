/*
 * Works out plot geometry in axis units and pixels without drawing anything. FitView gathers the
 * finite extents of the curves and WidenRange pads them; AxisTicks picks a 1, 2 or 5 step through
 * NiceStep and builds each tick from an integer multiple of it, so values and texts agree.
 * TPlotMap converts between units and pixels, and zoom, pan and dragged-rectangle views are
 * derived from it. PixelPath maps a curve to pixels, clips its segments with ClipSegment against
 * an area enlarged on every side, and feeds the rest to TPathWriter, which reduces each pixel
 * column to at most four points in a caller-owned TPixelPath.
 */
#include "klv/plotgeom.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace dovev {

namespace {

constexpr double FitMargin = 0.05;

}  // namespace

void WidenRange(double& lo, double& hi)
{
    // FitView with no finite point passes +inf and -inf here, which gives 0..1.
    if (lo > hi) {
        lo = 0;
        hi = 1;
    } else if (hi - lo <= std::abs(hi) * 1e-12 || !std::isfinite(hi - lo)) {
        const double half = lo == 0 ? 1.0 : std::abs(lo) * 0.1;
        lo -= half;
        hi += half;
    } else {
        // Example: 0..10 gets a pad of 0.5 and becomes -0.5..10.5.
        const double pad = (hi - lo) * FitMargin;
        lo -= pad;
        hi += pad;
    }
}

TView FitView(std::span<const std::span<const TPointD>> curves)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    // Starting inverted lets the first finite point set all four edges.
    TView view{inf, -inf, inf, -inf};
    for (const std::span<const TPointD> curve : curves)
        for (const TPointD& p : curve) {
            if (!std::isfinite(p.X) || !std::isfinite(p.Y))
                continue;
            view.XMin = std::min(view.XMin, p.X);
            view.XMax = std::max(view.XMax, p.X);
            view.YMin = std::min(view.YMin, p.Y);
            view.YMax = std::max(view.YMax, p.Y);
        }
    WidenRange(view.XMin, view.XMax);
    WidenRange(view.YMin, view.YMax);
    return view;
}

namespace {

// A tick step of Mantissa * 10^Exponent, Mantissa 1, 2 or 5: the labels are then whole
// numbers of 10^Exponent, written from integers and never rounded.
struct TNiceStep {
    int Mantissa = 1;
    int Exponent = 0;
    double Value = 1;
};

// n * 10^exponent as the nearest double (the tick then lies where its label says).
double DecimalValue(long long n, int exponent)
{
    // Parsing the decimal text gives the correctly rounded double; multiplying instead, 3 * 0.1
    // comes out as 0.30000000000000004 where "3e-1" reads as 0.3.
    const std::string text = std::to_string(n) + "e" + std::to_string(exponent);
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

std::optional<TNiceStep> NiceStep(double span, int maxCount)
{
    // A span that is zero, negative, NaN or infinite, or a count below 1, gives no step, and
    // AxisTicks then returns no ticks.
    if (!(span > 0) || !std::isfinite(span) || maxCount < 1)
        return std::nullopt;
    const double raw = span / maxCount;
    // Example: span 7 and maxCount 8 give raw 0.875, exponent -1 and norm about 8.75, which rounds
    // up to 10 and so to a step of 1 * 10^0.
    int exponent = static_cast<int>(std::floor(std::log10(raw)));
    // Shrinking by a billionth keeps a ratio that lands a hair above 1, 2 or 5 from moving up to
    // the next class.
    const double norm = raw / std::pow(10.0, exponent) * (1 - 1e-9);  // 5.000000001 is 5
    if (!std::isfinite(norm))
        return std::nullopt;
    int mantissa = norm <= 1 ? 1 : norm <= 2 ? 2 : norm <= 5 ? 5 : 10;
    // A norm above 5 rounds up to 10, which is 1 of the next power.
    if (mantissa == 10) {
        mantissa = 1;
        ++exponent;
    }
    return TNiceStep{mantissa, exponent, DecimalValue(mantissa, exponent)};
}

// n * 10^exponent in fixed point with exactly -exponent decimals: "1000.0015", "50000".
std::string FixedText(long long n, int exponent)
{
    // The digits are of the absolute value; the sign is put back at the end.
    std::string digits = std::to_string(n < 0 ? -n : n);
    if (exponent >= 0) {
        // Zero stays "0" rather than gaining trailing zeros.
        if (n != 0)
            digits.append(static_cast<std::size_t>(exponent), '0');
    } else {
        const auto decimals = static_cast<std::size_t>(-exponent);
        // Leading zeros guarantee a digit before the point: n = 15 with exponent -3 pads "15" to
        // "0015", and the point then makes "0.015".
        if (digits.size() <= decimals)
            digits.insert(0, decimals + 1 - digits.size(), '0');
        digits.insert(digits.size() - decimals, 1, '.');
    }
    return n < 0 ? "-" + digits : digits;
}

// The same number in scientific form, its mantissa keeping every digit down to
// 10^exponent: "2.5e-5", "3.0e-5", "5e-6".
std::string ScientificText(long long n, int exponent)
{
    if (n == 0)
        return "0";
    const std::string digits = std::to_string(n < 0 ? -n : n);
    std::string text = n < 0 ? "-" : "";
    text += digits[0];
    if (digits.size() > 1)
        text += "." + digits.substr(1);
    // The exponent moves with the digit count: n = 25 with exponent -6 gives "2.5e-5", and n = 30
    // gives "3.0e-5".
    return text + "e" + std::to_string(exponent + static_cast<int>(digits.size()) - 1);
}

std::size_t Widest(const std::vector<std::string>& texts)
{
    std::size_t widest = 0;
    for (const std::string& text : texts)
        widest = std::max(widest, text.size());
    return widest;
}

}  // namespace

TAxisTicks AxisTicks(double min, double max, int maxCount)
{
    TAxisTicks ticks;
    const std::optional<TNiceStep> step = NiceStep(max - min, maxCount);
    if (!step)
        return ticks;
    // A tick a millionth of a step outside the range still sits on its edge.
    const double first = std::ceil(min / step->Value - 1e-6);
    const double last = std::floor(max / step->Value + 1e-6);
    // Beyond this the ticks are no longer whole numbers of the step in a double.
    constexpr double MaxIndex = 1e15;
    if (!(std::abs(first) <= MaxIndex && std::abs(last) <= MaxIndex))
        return ticks;
    std::vector<std::string> fixed, scientific;
    // The tick count is capped at 2 * maxCount + 3; if last < first it is negative and no tick is
    // made. Example: 0..10 with maxCount 8 has step 2, indices 0..5 and six ticks, 0 to 10.
    const auto count = static_cast<long long>(std::min<double>(last - first, 2.0 * maxCount + 2));
    for (long long i = 0; i <= count; ++i) {
        // n counts units of 10^Exponent, so with step 2 * 10^-1 index 3 gives n = 6, read as 0.6.
        const long long n = (static_cast<long long>(first) + i) * step->Mantissa;
        ticks.Values.push_back(DecimalValue(n, step->Exponent));
        fixed.push_back(FixedText(n, step->Exponent));
        scientific.push_back(ScientificText(n, step->Exponent));
    }
    // Plain numbers read best; scientific only where it saves at least two characters.
    ticks.Labels =
        Widest(scientific) + 2 <= Widest(fixed) ? std::move(scientific) : std::move(fixed);
    return ticks;
}

std::vector<double> NiceTicks(double min, double max, int maxCount)
{
    return AxisTicks(min, max, maxCount).Values;
}

QPointF TPlotMap::ToPixel(double x, double y) const
{
    // Linear in each axis; pixel y is measured up from the bottom edge because units grow upwards.
    return {area_.left() + (x - view_.XMin) / (view_.XMax - view_.XMin) * area_.width(),
            area_.bottom() - (y - view_.YMin) / (view_.YMax - view_.YMin) * area_.height()};
}

TPointD TPlotMap::ToUnits(const QPointF& pixel) const
{
    // The exact inverse of ToPixel.
    return {view_.XMin + (pixel.x() - area_.left()) / area_.width() * (view_.XMax - view_.XMin),
            view_.YMin + (area_.bottom() - pixel.y()) / area_.height() * (view_.YMax - view_.YMin)};
}

TView ZoomView(const TView& view, TPointD center, double factor)
{
    // Each edge's distance from the centre is scaled, so the centre keeps its place; a factor of 2
    // doubles both widths.
    const TView zoomed{
        center.X - (center.X - view.XMin) * factor, center.X + (view.XMax - center.X) * factor,
        center.Y - (center.Y - view.YMin) * factor, center.Y + (view.YMax - center.Y) * factor};
    // Stop where doubles can no longer tell the two edges apart, or overflow.
    const auto usable = [](double lo, double hi) {
        return std::isfinite(lo) && std::isfinite(hi) && std::isfinite(hi - lo) &&
               hi - lo > std::max(std::abs(lo), std::abs(hi)) * 1e-12;
    };
    return usable(zoomed.XMin, zoomed.XMax) && usable(zoomed.YMin, zoomed.YMax) ? zoomed : view;
}

TView PanView(const TPlotMap& map, QPointF pixelMove)
{
    const TView& v = map.View();
    // Dragging right shifts the view left in units, so the content follows the cursor; y takes the
    // opposite sign because pixel y grows downwards.
    const double dx = -pixelMove.x() / map.Area().width() * (v.XMax - v.XMin);
    const double dy = pixelMove.y() / map.Area().height() * (v.YMax - v.YMin);
    return {v.XMin + dx, v.XMax + dx, v.YMin + dy, v.YMax + dy};
}

TView ViewOfPixels(const TPlotMap& map, const QRectF& pixels)
{
    // Normalising lets a drag in any direction work; the top-left corner gives XMin and YMax.
    const QRectF r = pixels.normalized();
    const TPointD topLeft = map.ToUnits(r.topLeft());
    const TPointD bottomRight = map.ToUnits(r.bottomRight());
    return {topLeft.X, bottomRight.X, bottomRight.Y, topLeft.Y};
}

namespace {

// Liang-Barsky: the part t0..t1 of the segment p..q inside `r`; false when none is.
bool ClipSegment(QPointF p, QPointF q, const QRectF& r, double& t0, double& t1)
{
    t0 = 0;
    t1 = 1;
    // along < 0 means the segment enters across that edge and can raise t0; along > 0 means it
    // leaves and can lower t1; along = 0 is parallel, kept only when the point lies on the inner
    // side (room >= 0). Crossing t0 past t1 rejects the segment.
    const auto edge = [&t0, &t1](double along, double room) {
        if (along == 0)
            return room >= 0;
        const double t = room / along;
        if (along < 0) {
            if (t > t1)
                return false;
            t0 = std::max(t0, t);
        } else {
            if (t < t0)
                return false;
            t1 = std::min(t1, t);
        }
        return true;
    };
    const double dx = q.x() - p.x(), dy = q.y() - p.y();
    // Example: p = (-10, 5), q = (10, 5) against a left edge at 0: along -20, room -10 gives t0 =
    // 0.5, so only the half from x = 0 on survives.
    return edge(-dx, p.x() - r.left()) && edge(dx, r.right() - p.x()) &&
           edge(-dy, p.y() - r.top()) && edge(dy, r.bottom() - p.y());
}

// Gathers the points of one pixel column and writes out the four that draw it.
class TPathWriter {
public:
    explicit TPathWriter(TPixelPath& out) : out_(out) {}

    void Start(QPointF p)
    {
        Break();
        // Each polyline begins at the current end of Points.
        out_.Starts.push_back(static_cast<int>(out_.Points.size()));
        open_ = true;
        BeginColumn(p);
    }
    void Add(QPointF p)
    {
        // A point belongs to the column while its x lies in [columnLeft_, columnLeft_ + 1).
        if (p.x() >= columnLeft_ && p.x() < columnLeft_ + 1) {
            ++count_;
            last_ = p;
            // Besides the extremes, their arrival order is kept so that FlushColumn can emit them
            // in the order the line passed them.
            if (p.y() < low_.y()) {
                low_ = p;
                lowAt_ = count_;
            }
            if (p.y() > high_.y()) {
                high_ = p;
                highAt_ = count_;
            }
        } else {
            // The first point of a new column closes the old one, which is emitted before the new
            // column starts.
            FlushColumn();
            BeginColumn(p);
        }
    }
    void Break()
    {
        // Break on a closed writer does nothing, so repeated breaks are harmless.
        if (!open_)
            return;
        FlushColumn();
        open_ = false;
    }
    bool Open() const { return open_; }

private:
    TPixelPath& out_;
    bool open_ = false;
    double columnLeft_ = 0;
    int count_ = 0, lowAt_ = 0, highAt_ = 0;
    QPointF first_, last_, low_, high_;

    void BeginColumn(QPointF p)
    {
        columnLeft_ = std::floor(p.x());
        first_ = last_ = low_ = high_ = p;
        // Low and high start at the first point with position 0; a column of one point emits four
        // equal points, and Emit drops all but the first.
        count_ = lowAt_ = highAt_ = 0;
    }
    void FlushColumn()
    {
        Emit(first_);
        // On a tie, high is emitted before low; both then equal the first point and are dropped by
        // Emit.
        if (lowAt_ < highAt_) {
            Emit(low_);
            Emit(high_);
        } else {
            Emit(high_);
            Emit(low_);
        }
        Emit(last_);
    }
    void Emit(QPointF p)
    {
        // Only points of the current polyline are compared, so a new polyline always keeps its
        // first point.
        const std::size_t start = static_cast<std::size_t>(out_.Starts.back());
        // A point within half a pixel of the one before adds nothing to the picture.
        if (out_.Points.size() > start && std::abs(out_.Points.back().x() - p.x()) < 0.5 &&
            std::abs(out_.Points.back().y() - p.y()) < 0.5)
            return;
        out_.Points.push_back(p);
    }
};

}  // namespace

void PixelPath(std::span<const TPointD> curve, const TPlotMap& map, TPixelPath& out)
{
    out.Clear();
    const QRectF& area = map.Area();
    const TView& v = map.View();
    // Room around the area, so that the cut ends lie well outside what is seen.
    const QRectF keep = area.adjusted(-area.width(), -area.height(), area.width(), area.height());
    const double left = keep.left(), right = keep.right(), top = keep.top(), bottom = keep.bottom();
    // The mapping of TPlotMap::ToPixel, as a scale and an offset.
    const double sx = area.width() / (v.XMax - v.XMin);
    const double sy = area.height() / (v.YMax - v.YMin);
    const double ox = area.left() - v.XMin * sx;
    const double oy = area.bottom() + v.YMin * sy;
    TPathWriter writer(out);
    QPointF prev;
    bool prevOk = false, prevInside = false;
    for (const TPointD& point : curve) {
        const QPointF p(ox + point.X * sx, oy - point.Y * sy);
        // A non-finite pixel ends the current line; the next finite point starts a new one.
        if (!std::isfinite(p.x()) || !std::isfinite(p.y())) {
            writer.Break();
            prevOk = prevInside = false;
            continue;
        }
        const bool inside = p.x() >= left && p.x() <= right && p.y() >= top && p.y() <= bottom;
        if (inside && prevInside) {
            writer.Add(p);  // the common case: nothing to cut
        } else if (!prevOk) {
            if (inside)
                writer.Start(p);
        } else if (double t0 = 0, t1 = 1; !ClipSegment(prev, p, keep, t0, t1)) {
            writer.Break();
        } else {
            const QPointF d = p - prev;
            // A new line starts where the segment enters the region part-way (t0 > 0) or when none
            // is open; otherwise the current line simply continues.
            if (t0 > 0 || !writer.Open())
                writer.Start(prev + d * t0);
            // t1 < 1 means the segment leaves the region, so the line ends at the exit point and
            // breaks.
            writer.Add(t1 < 1 ? prev + d * t1 : p);
            if (t1 < 1)
                writer.Break();
        }
        prev = p;
        prevOk = true;
        prevInside = inside;
    }
    // Flushes the last column of the last line.
    writer.Break();
}

}  // namespace dovev
