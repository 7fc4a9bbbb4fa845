/*
 * Draws the About window's three strip pictures and its emblem into pixmaps at twice their logical
 * size. Each picture is a paper card with phase-plane curves, worked out on the fly by integrating
 * small differential systems and mapping their states to pixels. Trajectory uses a fourth-order
 * Runge-Kutta step for the two-variable systems. The butterfly steps its three variables with
 * Euler's method inline.
 */
#include "viewers/aboutpics.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <functional>

#include "ui/drawing.h"

namespace dovev {

namespace {

// Sizes are in logical pixels; each pixmap holds twice as many on both axes.
constexpr int StripWidth = 64;
constexpr int StripHeight = 50;
constexpr int EmblemSize = 64;

const QColor Edge(40, 52, 80);
const QColor Paper(250, 248, 238);
const QColor Axis(150, 150, 160);

// Drawn at the device pixel ratio of 2 so that it stays sharp on high-density screens and
// shrinks cleanly on ordinary ones, in the flat style of the list's icons.
QPixmap DrawPicture(int width, int height, const std::function<void(QPainter&)>& draw)
{
    return DrawPixmap(width, height, 2, draw);
}

void DrawCard(QPainter& p, const QRectF& card)
{
    p.setPen(QPen(Edge, 1.2));
    p.setBrush(Paper);
    p.drawRoundedRect(card, 4, 4);
}

void DrawAxes(QPainter& p, const QPointF& origin, const QRectF& within)
{
    p.setPen(QPen(Axis, 0.8, Qt::DashLine));
    // The axes stop 3 pixels short of each side of the card, so they stay clear of its rounded
    // border.
    p.drawLine(QPointF(within.left() + 3, origin.y()), QPointF(within.right() - 3, origin.y()));
    p.drawLine(QPointF(origin.x(), within.top() + 3), QPointF(origin.x(), within.bottom() - 3));
}

// A trajectory of dx/dt = f(x), integrated with small Runge-Kutta steps and mapped by `toScreen`.
template <typename Field, typename Map>
QPainterPath Trajectory(QPointF start, Field field, double dt, int steps, Map toScreen,
                        int skip = 0)
{
    QPainterPath path;
    QPointF x = start;
    // The first `skip` steps move the state without drawing, so that `steps` points are drawn from
    // where the curve has settled.
    for (int i = 0; i < steps + skip; ++i) {
        const QPointF k1 = field(x);
        const QPointF k2 = field(x + k1 * (dt / 2));
        const QPointF k3 = field(x + k2 * (dt / 2));
        const QPointF k4 = field(x + k3 * dt);
        // The classic fourth-order weighting: the two midpoint slopes count double, and the sum is
        // divided by 6.
        x += (k1 + 2 * k2 + 2 * k3 + k4) * (dt / 6);
        if (i < skip)
            continue;
        // The first point that is drawn starts the path; every later one is joined to it.
        if (path.elementCount() == 0)
            path.moveTo(toScreen(x));
        else
            path.lineTo(toScreen(x));
    }
    return path;
}

// The butterfly of a chaotic attractor, seen from the side.
QPixmap ButterflyPicture()
{
    return DrawPicture(StripWidth, StripHeight, [](QPainter& p) {
        const QRectF card(0.5, 0.5, StripWidth - 1, StripHeight - 1);
        DrawCard(p, card);
        // The Lorenz equations with their usual parameters, advanced by Euler's method in steps of
        // 0.004.
        constexpr double s = 10, r = 28, b = 8.0 / 3.0;
        double x = 1, y = 1, z = 1;
        QPainterPath path;
        constexpr double dt = 0.004;
        for (int i = 0; i < 9000; ++i) {
            const double dx = s * (y - x), dy = x * (r - z) - y, dz = x * y - b * z;
            x += dx * dt;
            y += dy * dt;
            z += dz * dt;
            // x is horizontal about 32 at 1.25 pixels a unit, and z rises from 46 at 0.8 a unit: x
            // = 0, z = 27 lands at (32, 24.4).
            const QPointF pt(32 + x * 1.25, 46 - z * 0.8);
            // The first 300 steps, 1.2 time units, are the run in from (1, 1, 1) and are not
            // drawn.
            if (i < 300)
                continue;
            if (path.elementCount() == 0)
                path.moveTo(pt);
            else
                path.lineTo(pt);
        }
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(200, 60, 40), 0.6));
        p.drawPath(path);
    });
}

// Trajectories spiralling into a stable focus.
QPixmap FocusPicture()
{
    return DrawPicture(StripWidth, StripHeight, [](QPainter& p) {
        const QRectF card(0.5, 0.5, StripWidth - 1, StripHeight - 1);
        DrawCard(p, card);
        const QPointF origin(32, 25);
        DrawAxes(p, origin, card);
        // The matrix [[-0.25, 1], [-1, -0.25]] has eigenvalues -0.25 ± i. Over 900 steps of 0.02,
        // that is 18 time units, a start 26 out shrinks by e^-4.5 to about 0.3.
        const auto field = [](QPointF v) {
            return QPointF(-0.25 * v.x() + v.y(), -v.x() - 0.25 * v.y());
        };
        // One unit is one pixel across, and y is flipped and squeezed to 0.8 because screen y
        // grows downwards.
        const auto toScreen = [origin](QPointF v) { return origin + QPointF(v.x(), -0.8 * v.y()); };
        p.setBrush(Qt::NoBrush);
        const QColor colors[] = {QColor(30, 110, 200), QColor(30, 150, 80)};
        const QPointF starts[] = {QPointF(26, 0), QPointF(-22, 4)};
        for (int k = 0; k < 2; ++k) {
            p.setPen(QPen(colors[k], 1.1));
            p.drawPath(Trajectory(starts[k], field, 0.02, 900, toScreen));
        }
        p.setPen(Qt::NoPen);
        p.setBrush(Edge);
        p.drawEllipse(origin, 1.6, 1.6);
    });
}

// A limit cycle with one trajectory winding onto it from inside and one from outside.
QPixmap CyclePicture()
{
    return DrawPicture(StripWidth, StripHeight, [](QPainter& p) {
        const QRectF card(0.5, 0.5, StripWidth - 1, StripHeight - 1);
        DrawCard(p, card);
        const QPointF origin(32, 25);
        DrawAxes(p, origin, card);
        constexpr double mu = 1.0;
        // The van der Pol equation with mu = 1, whose trajectories all wind onto one closed cycle.
        const auto field = [](QPointF v) {
            return QPointF(v.y(), mu * (1 - v.x() * v.x()) * v.y() - v.x());
        };
        const auto toScreen = [origin](QPointF v) {
            // x is drawn at 11 pixels a unit, so a cycle reaching x = ±2 spans 10 to 54 on the
            // 64-wide card.
            return origin + QPointF(v.x() * 11, -v.y() * 7.5);
        };
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(150, 150, 200), 0.9));
        // From (0.1, 0), inside the cycle, for 10 time units as it winds outwards.
        p.drawPath(Trajectory(QPointF(0.1, 0), field, 0.02, 500, toScreen));
        p.setPen(QPen(QColor(120, 80, 170), 0.9));
        // From (2.35, 0), outside the cycle, for 6 time units as it winds inwards.
        p.drawPath(Trajectory(QPointF(2.35, 0), field, 0.02, 300, toScreen));
        p.setPen(QPen(QColor(200, 60, 40), 1.6));
        // 600 undrawn steps, 12 time units, bring (2, 0) onto the cycle; the next 6.8 time units
        // are drawn thick as the cycle itself.
        p.drawPath(Trajectory(QPointF(2, 0), field, 0.02, 340, toScreen, 600));
    });
}

}  // namespace

std::array<QPixmap, AboutStripCount> AboutStripPictures()
{
    // Returned in a fixed order: butterfly, focus, cycle.
    return {ButterflyPicture(), FocusPicture(), CyclePicture()};
}

QPixmap AboutEmblem()
{
    // A catalogue card with a phase curve on it, in front of a second card: the program keeps
    // systems and shows what they do.
    return DrawPicture(EmblemSize, EmblemSize, [](QPainter& p) {
        p.setPen(QPen(Edge, 1.2));
        p.setBrush(QColor(226, 176, 60));
        // The back card sits up and to the right, and is drawn first so that the front card covers
        // it.
        p.drawRoundedRect(QRectF(10.5, 3.5, 50, 44), 4, 4);
        const QRectF card(3.5, 14.5, 50, 46);
        DrawCard(p, card);
        p.setPen(QPen(QColor(30, 110, 200), 1.5));
        p.setBrush(Qt::NoBrush);
        const QPointF origin(28.5, 36.5);
        // Eigenvalues 0.12 ± i give an outward spiral. Over 20 time units the start at radius 1.5
        // grows by e^2.4, about 11, to roughly 16.5 pixels, which stays inside the front card.
        const auto field = [](QPointF v) {
            return QPointF(0.12 * v.x() + v.y(), -v.x() + 0.12 * v.y());
        };
        const auto toScreen = [origin](QPointF v) { return origin + QPointF(v.x(), -v.y()); };
        p.drawPath(Trajectory(QPointF(1.5, 0), field, 0.02, 1000, toScreen));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(200, 60, 40));
        // The dot marks the equilibrium the spiral leaves.
        p.drawEllipse(origin, 2.2, 2.2);
        // The equation mark in the card's corner: "y'".
        QFont font = p.font();
        font.setPixelSize(11);
        font.setBold(true);
        font.setItalic(true);
        p.setFont(font);
        p.setPen(Edge);
        // Set in the front card's top-left corner, clear of the spiral.
        p.drawText(QRectF(7, 16, 20, 14), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("y'"));
    });
}

}  // namespace dovev
