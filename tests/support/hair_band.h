#pragma once
// Stroked curves whose direction at an end is set by a control point a hair from that end:
// the documents that measure where librsvg and the canvas part on such an end. A curve
// arrives at its end along a chord; its last control point sits `distance` units before the
// end, turned `angle` degrees off that chord, so the last hair of the curve turns the end
// by that angle. The end is capped (butt, round, square) or joined to a line (miter,
// round, bevel) that leaves at a right angle; the same curve is also written backwards
// (the hair at its start) and as a quadratic.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace norv::test {

struct HairEnd {
    const char* name;
    const char* cap;
    const char* join; // nullptr: the curve's end is capped
};

inline const std::vector<HairEnd>& hairEnds()
{
    static const std::vector<HairEnd> ends{{"butt cap", "butt", nullptr},     {"round cap", "round", nullptr},
                                           {"square cap", "square", nullptr}, {"miter join", "butt", "miter"},
                                           {"round join", "butt", "round"},   {"bevel join", "butt", "bevel"}};
    return ends;
}

struct HairCurve {
    double distance = 0.1; // from the end to its control point, in user units
    double angle = 90;     // of the hair off the curve's chord, in degrees
    double width = 2;      // the stroke's width
    const HairEnd* end = nullptr;
    bool quadratic = false;
    bool backwards = false; // written from the end: the hair at the start
    double side = 24;       // the view box's side: the curve is drawn in it, scaled

    // The document: a 24-unit icon drawing the curve (and its joined line) in grey on
    // nothing.
    std::string svg() const
    {
        const double k = side / 24;
        const auto at = [k](double x, double y) {
            char text[64];
            std::snprintf(text, sizeof text, "%.6g %.6g", x * k, y * k);
            return std::string(text);
        };
        constexpr double kPi = 3.14159265358979323846;
        // The curve leaves (4, 18) upwards, bends and arrives at (16, 12) along the chord from
        // its first control point (8, 4): down and to the right.
        // (A quadratic arrives along the chord from its start.)
        const double ex = 16, ey = 12, px = quadratic ? 4 : 8, py = quadratic ? 18 : 4;
        const double chord = std::atan2(ey - py, ex - px) + angle * kPi / 180;
        const double hx = ex - distance / k * std::cos(chord), hy = ey - distance / k * std::sin(chord);
        // The line a join leads to leaves at a right angle to the chord.
        const double lx = ex + 5, ly = ey - 5;
        std::string d;
        if (!backwards) {
            d = "M" + at(4, 18) + (quadratic ? "Q" + at(hx, hy) : "C" + at(px, py) + " " + at(hx, hy)) + " " + at(ex, ey);
            if (end->join)
                d += "L" + at(lx, ly);
        } else {
            d = "M" + (end->join ? at(lx, ly) + "L" + at(ex, ey) : at(ex, ey)) +
                (quadratic ? "Q" + at(hx, hy) : "C" + at(hx, hy) + " " + at(px, py)) + " " + at(4, 18);
        }
        char stroke[200];
        std::snprintf(stroke, sizeof stroke,
                      R"( fill="none" stroke="#555" stroke-width="%.6g" stroke-linecap="%s" stroke-linejoin="%s"/>)",
                      width * k, end->cap, end->join ? end->join : "miter");
        char root[160];
        std::snprintf(root, sizeof root, R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 %.6g %.6g">)", side,
                      side);
        return std::string(root) + R"(<path d=")" + d + "\"" + stroke + "</svg>";
    }
};

// Every curve of the band: distances from a thousandth to one unit, angles from none to a
// turn back, four widths, each end, both directions, cubic and quadratic (or one of them).
inline std::vector<HairCurve> hairBand(int kinds = 3)
{
    std::vector<HairCurve> out;
    for (const double distance : {0.001, 0.005, 0.01, 0.02, 0.05, 0.1, 0.15, 0.2, 0.3, 0.5, 1.0})
        for (const double angle : {0.0, 5.0, 15.0, 45.0, 90.0, 135.0, 180.0})
            for (const double width : {0.5, 1.0, 2.0, 4.0})
                for (const HairEnd& end : hairEnds())
                    for (const bool quadratic : {false, true})
                        for (const bool backwards : {false, true}) {
                            if (!(kinds & (quadratic ? 2 : 1)))
                                continue;
                            HairCurve c;
                            c.distance = distance;
                            c.angle = angle;
                            c.width = width;
                            c.end = &end;
                            c.quadratic = quadratic;
                            c.backwards = backwards;
                            out.push_back(c);
                        }
    return out;
}

// Cubic ends turned back against the way the curve arrives, from a right angle to a full
// turn back, at distances up to several units and strokes up to a quarter of the icon wide:
// where cubics part.
inline std::vector<HairCurve> cubicTurnBand()
{
    std::vector<HairCurve> out;
    for (const double distance : {0.0003, 0.001, 0.003, 0.01, 0.05, 0.2, 0.5, 1.0, 2.0, 4.0})
        for (const double angle : {60.0, 90.0, 120.0, 150.0, 165.0, 180.0})
            for (const double width : {1.0, 2.0, 3.0, 4.0, 6.0})
                for (const HairEnd& end : hairEnds())
                    for (const bool backwards : {false, true}) {
                        HairCurve c;
                        c.distance = distance;
                        c.angle = angle;
                        c.width = width;
                        c.end = &end;
                        c.backwards = backwards;
                        out.push_back(c);
                    }
    return out;
}

} // namespace norv::test
