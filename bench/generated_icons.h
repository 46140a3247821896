/*
 * Builds SVG texts by joining strings around draws from one pseudo-random state. icons() picks a
 * kind for each icon by weighted draw, icon() passes control to the builder of that kind, and the
 * builders take their counts, coordinates and colours from helpers that all end in next(). Because
 * they share that state, adding or removing a single draw changes what follows in the same icon
 * and in the later ones. Nothing resets it, so a second call to icons() continues the sequence;
 * repeating a set takes a new generator with the same seed.
 */
#pragma once
// A set of icons generated from a seed, the same on every machine and run: larger and more
// varied than the shared icons, in the shapes the real libraries come in. Stroked line
// icons (24 units, round caps, currentColor), filled glyphs with holes (even-odd), flags
// (640 × 480: stripes, stars, discs), emoji-like faces (36 units, many colours), design-tool
// exports (a style sheet of classes, gradients, clip paths, nested transforms, opacity),
// badges with a blurred drop shadow, detailed maps of hundreds of curved segments, dashed
// and reused shapes (symbols and uses), and odd frames (wide, tall, offset view boxes, sizes
// without a view box). Numbers are printed locale-free.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace norv::bench {

class IconGenerator {
public:
    explicit IconGenerator(std::uint64_t seed) : state_(seed) {}

    // `count` icons: their file names (no folder) and texts.
    std::vector<std::pair<std::string, std::string>> icons(int count)
    {
        // The index into this table is the kind, so kShares and the switch in icon() must keep the
        // same order. The text becomes part of the file name.
        static constexpr std::array<const char*, 9> kKinds = {"line",  "glyph", "flag", "emoji", "design",
                                                              "badge", "map",   "reuse", "frame"};
        // Shares in per cent, as icon libraries hold them: mostly line icons and glyphs.
        static constexpr std::array<int, 9> kShares = {26, 24, 10, 10, 9, 5, 3, 8, 5};
        std::vector<std::pair<std::string, std::string>> out;
        // count must not be negative: the cast would turn it into a huge size and reserve would
        // throw.
        out.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            int pick = static_cast<int>(below(100)), kind = 0;
            // Walks the shares, taking each off the draw until the rest fits. A draw of 55 loses
            // 26 and then 24, leaving 5, which is below 10, so the icon is a flag. The shares must
            // add up to 100, or a high draw would run past the table.
            while (pick >= kShares[static_cast<std::size_t>(kind)])
                pick -= kShares[static_cast<std::size_t>(kind++)];
            std::string number = std::to_string(i);
            // Pads to five digits, so 42 becomes 00042 and names sort by number. The min keeps the
            // subtraction from wrapping for longer numbers, which stay as they are.
            number.insert(0, 5 - std::min<std::size_t>(5, number.size()), '0');
            out.emplace_back("gen-" + number + "-" + kKinds[static_cast<std::size_t>(kind)] + ".svg", icon(kind));
        }
        return out;
    }

private:
    std::uint64_t state_;

    std::uint64_t next()
    {
        // splitmix64: fixed arithmetic, so every platform gives the same set.
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    // Gives 0 to n - 1; n must not be 0.
    std::uint64_t below(std::uint64_t n) { return next() % n; }
    // A number in [lo, hi) with two decimals.
    double real(double lo, double hi) { return lo + (hi - lo) * static_cast<double>(below(10000)) / 10000.0; }

    // to_chars ignores the locale, so the decimal mark is a point everywhere. 12.50 is cut to 12.5
    // and 3.00 to 3; the loop stops once the point is gone, which saves the zeros of 100. A small
    // negative such as -0.001 prints as -0.00, shrinks to -0 and is returned as 0.
    static std::string num(double v)
    {
        char buffer[32];
        const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 2);
        std::string text(buffer, end);
        while (text.find('.') != std::string::npos && (text.back() == '0' || text.back() == '.'))
            text.pop_back();
        return text == "-0" ? "0" : text;
    }

    std::string colour()
    {
        static constexpr char kHex[] = "0123456789abcdef";
        std::string c = "#";
        for (int k = 0; k < 6; ++k)
            c += kHex[below(16)];
        return c;
    }

    // A closed outline of `segments` lines, curves and arcs around (cx, cy).
    std::string outline(double cx, double cy, double r, int segments)
    {
        // Callers pass at least 3 segments; 0 would leave a lone Z, which is not valid path data.
        std::string d;
        for (int k = 0; k < segments; ++k) {
            const double angle = 6.2831853 * k / segments;
            // The angle grows in equal steps, 72 degrees for five segments, while the radius
            // varies between 0.55 and 1 of r, so the corners stay in order around the centre.
            const double rr = r * real(0.55, 1.0);
            const double x = cx + rr * std::cos(angle), y = cy + rr * std::sin(angle);
            if (k == 0) {
                d += "M" + num(x) + " " + num(y);
                continue;
            }
            // Each case ends at (x, y), where the next segment begins. Control points fall
            // anywhere in a square of side 2r around the centre, so edges may cross.
            switch (below(4)) {
            case 0:
                d += "L" + num(x) + " " + num(y);
                break;
            case 1:
                d += "Q" + num(cx + r * real(-1, 1)) + " " + num(cy + r * real(-1, 1)) + " " + num(x) + " " + num(y);
                break;
            case 2:
                d += "C" + num(cx + r * real(-1, 1)) + " " + num(cy + r * real(-1, 1)) + " " + num(cx + r * real(-1, 1)) +
                     " " + num(cy + r * real(-1, 1)) + " " + num(x) + " " + num(y);
                break;
            default:
                // Radii too small to span the two corners are still valid: SVG scales them up
                // until the arc fits.
                d += "A" + num(r * real(0.2, 0.6)) + " " + num(r * real(0.2, 0.6)) + " " + num(real(0, 90)) + " 0 " +
                     std::to_string(below(2)) + " " + num(x) + " " + num(y);
                break;
            }
        }
        return d + "Z";
    }

    // extra goes in as it is and must begin with a space; the caller appends the closing tag. The
    // view box is always present and starts at 0 0, so frame() spells out its own tag where it
    // needs something else.
    std::string open(double w, double h, const std::string& extra = {})
    {
        return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + num(w) + " " + num(h) + "\"" + extra + ">";
    }

    std::string icon(int kind)
    {
        switch (kind) {
        case 0: return line();
        case 1: return glyph();
        case 2: return flag();
        case 3: return emoji();
        case 4: return design();
        case 5: return badge();
        case 6: return map();
        case 7: return reuse();
        default: return frame();
        }
    }

    std::string line()
    {
        std::string s = open(24, 24, " width=\"24\" height=\"24\" fill=\"none\" stroke=\"currentColor\" stroke-width=\"" +
                                         num(real(1, 2.5)) + "\" stroke-linecap=\"round\" stroke-linejoin=\"round\"");
        // 2 to 6 shapes. They carry no paint of their own, because fill none and the stroke
        // settings are inherited from the root.
        const int parts = 2 + static_cast<int>(below(5));
        for (int k = 0; k < parts; ++k) {
            switch (below(5)) {
            case 0:
                s += "<circle cx=\"" + num(real(6, 18)) + "\" cy=\"" + num(real(6, 18)) + "\" r=\"" + num(real(1, 8)) + "\"/>";
                break;
            case 1:
                s += "<line x1=\"" + num(real(2, 22)) + "\" y1=\"" + num(real(2, 22)) + "\" x2=\"" + num(real(2, 22)) +
                     "\" y2=\"" + num(real(2, 22)) + "\"/>";
                break;
            case 2: {
                std::string points;
                for (int p = 0; p < 3 + static_cast<int>(below(4)); ++p)
                    points += (p ? " " : "") + num(real(2, 22)) + "," + num(real(2, 22));
                s += "<polyline points=\"" + points + "\"/>";
                break;
            }
            case 3:
                s += "<rect x=\"" + num(real(2, 8)) + "\" y=\"" + num(real(2, 8)) + "\" width=\"" + num(real(6, 14)) +
                     "\" height=\"" + num(real(6, 14)) + "\" rx=\"" + num(real(0, 3)) + "\"/>";
                break;
            default:
                s += "<path d=\"" + outline(12, 12, real(4, 10), 3 + static_cast<int>(below(5))) + "\"/>";
                break;
            }
        }
        return s + "</svg>";
    }

    std::string glyph()
    {
        std::string s = open(24, 24);
        // Both outlines sit in one path, so the even-odd rule turns the inner one into a hole
        // whichever way they wind. Inner corners lie no more than 6 from the centre, outer ones at
        // least 6.05.
        s += "<path fill-rule=\"evenodd\" d=\"" + outline(12, 12, 11, 6 + static_cast<int>(below(10))) +
             outline(12, 12, real(3, 6), 4 + static_cast<int>(below(5))) + "\"/>";
        if (below(2))
            s += "<path fill=\"" + colour() + "\" opacity=\"" + num(real(0.3, 0.9)) + "\" d=\"" +
                 outline(real(6, 18), real(6, 18), real(2, 5), 5) + "\"/>";
        return s + "</svg>";
    }

    std::string flag()
    {
        std::string s = open(640, 480);
        const int stripes = 2 + static_cast<int>(below(6));
        const bool vertical = below(2) != 0;
        for (int k = 0; k < stripes; ++k) {
            const double at = (vertical ? 640.0 : 480.0) * k / stripes, size = (vertical ? 640.0 : 480.0) / stripes;
            s += vertical ? "<rect x=\"" + num(at) + "\" width=\"" + num(size) + "\" height=\"480\""
                          : "<rect y=\"" + num(at) + "\" width=\"640\" height=\"" + num(size) + "\"";
            s += " fill=\"" + colour() + "\"/>";
        }
        if (below(2)) {
            std::string points;
            const double cx = real(100, 540), cy = real(100, 380), r = real(30, 90);
            for (int p = 0; p < 10; ++p) {
                // Ten points 36 degrees apart, starting straight up since y grows downwards. Odd
                // points are pulled in to 0.4 r, which makes a five-pointed star.
                const double a = 3.14159265 * p / 5 - 1.5707963, rr = p % 2 ? r * 0.4 : r;
                points += (p ? " " : "") + num(cx + rr * std::cos(a)) + "," + num(cy + rr * std::sin(a));
            }
            s += "<polygon fill=\"" + colour() + "\" points=\"" + points + "\"/>";
        }
        if (below(2))
            s += "<circle cx=\"320\" cy=\"240\" r=\"" + num(real(40, 160)) + "\" fill=\"" + colour() + "\"/>";
        return s + "</svg>";
    }

    std::string emoji()
    {
        std::string s = open(36, 36);
        s += "<circle fill=\"" + colour() + "\" cx=\"18\" cy=\"18\" r=\"18\"/>";
        for (int k = 0; k < 2; ++k)
            s += "<ellipse fill=\"" + colour() + "\" cx=\"" + num(k ? 24 : 12) + "\" cy=\"" + num(real(11, 16)) +
                 "\" rx=\"" + num(real(1.5, 3)) + "\" ry=\"" + num(real(2, 4)) + "\"/>";
        // The lower-case c is relative to its start: the mouth ends 16 to 20 units to the right at
        // the same height, and its control points lie 3 to 6 lower, so it bows downwards.
        s += "<path fill=\"" + colour() + "\" d=\"M" + num(real(8, 12)) + " 22c" + num(real(2, 4)) + " " +
             num(real(3, 6)) + " " + num(real(12, 16)) + " " + num(real(3, 6)) + " " + num(real(16, 20)) + " 0z\"/>";
        const int extra = static_cast<int>(below(12));
        for (int k = 0; k < extra; ++k)
            s += "<path fill=\"" + colour() + "\" d=\"" + outline(real(4, 32), real(4, 32), real(1, 5), 4) + "\"/>";
        return s + "</svg>";
    }

    std::string design()
    {
        const int classes = 2 + static_cast<int>(below(4));
        // Its artwork lies on the artboard, as a design tool exports it.
        const double w = real(48, 512), h = real(48, 512), side = std::min(w, h);
        std::string s = open(w, h, " id=\"Layer_1\" data-name=\"Layer 1\"");
        s += "<defs><style>";
        for (int k = 0; k < classes; ++k)
            s += ".cls-" + std::to_string(k + 1) + "{fill:" + (k == 0 ? "url(#g1)" : colour()) + ";}";
        s += "</style><linearGradient id=\"g1\" x1=\"0\" y1=\"0\" x2=\"1\" y2=\"1\">";
        for (int k = 0; k < 2 + static_cast<int>(below(3)); ++k)
            s += "<stop offset=\"" + num(k * 0.4) + "\" stop-color=\"" + colour() + "\"/>";
        s += "</linearGradient><radialGradient id=\"g2\" cx=\"0.5\" cy=\"0.5\" r=\"0.5\"><stop offset=\"0\" stop-color=\"" +
             colour() + "\"/><stop offset=\"1\" stop-color=\"" + colour() + "\" stop-opacity=\"0\"/></radialGradient>";
        s += "<clipPath id=\"c1\"><circle cx=\"50%\" cy=\"50%\" r=\"45%\"/></clipPath></defs>";
        // Clip outside, transform inside: the clip circle stays put while the artwork turns about
        // the centre of the artboard. The gradient overlay added after the inner group closes is
        // clipped but not rotated.
        s += "<g clip-path=\"url(#c1)\"><g transform=\"translate(" + num(real(0, side / 20)) + " " +
             num(real(0, side / 20)) + ") rotate(" + num(real(-30, 30)) + " " + num(w / 2) + " " + num(h / 2) + ")\">";
        const int parts = 3 + static_cast<int>(below(10));
        // The class number is drawn from those the style sheet defines: with 3 classes, cls-1 to
        // cls-3.
        for (int k = 0; k < parts; ++k)
            s += "<path class=\"cls-" + std::to_string(1 + below(static_cast<std::uint64_t>(classes))) + "\" d=\"" +
                 outline(real(w / 4, w * 3 / 4), real(h / 4, h * 3 / 4), real(side / 12, side / 3),
                         5 + static_cast<int>(below(8))) +
                 "\"" +
                 (below(3) == 0 ? " opacity=\"" + num(real(0.4, 1)) + "\"" : std::string()) + "/>";
        s += "</g><rect width=\"100%\" height=\"100%\" fill=\"url(#g2)\"/></g>";
        return s + "</svg>";
    }

    std::string badge()
    {
        std::string s = open(64, 64);
        // The blur works on alpha alone, the offset takes the blur's result because it names no
        // input, and the merge paints the shadow first and the graphic over it. The region reaches
        // 20 per cent past the shape on each side, 10 units for a shape 50 wide, to leave room for
        // the blur.
        s += "<defs><filter id=\"shadow\" x=\"-20%\" y=\"-20%\" width=\"140%\" height=\"140%\">"
             "<feGaussianBlur in=\"SourceAlpha\" stdDeviation=\"" + num(real(0.5, 2.5)) + "\"/>"
             "<feOffset dx=\"1\" dy=\"2\" result=\"o\"/><feMerge><feMergeNode in=\"o\"/>"
             "<feMergeNode in=\"SourceGraphic\"/></feMerge></filter></defs>";
        s += "<g filter=\"url(#shadow)\"><path fill=\"" + colour() + "\" d=\"" + outline(32, 32, 26, 8) + "\"/>";
        s += "<circle cx=\"32\" cy=\"32\" r=\"" + num(real(6, 14)) + "\" fill=\"" + colour() + "\" stroke=\"" + colour() +
             "\" stroke-width=\"2\"/></g>";
        return s + "</svg>";
    }

    std::string map()
    {
        std::string s = open(1000, 600, " stroke=\"#ffffff\" stroke-width=\"0.5\"");
        // 10 to 49 regions of 8 to 37 corners each, so between 80 and 1813 corners in one text.
        const int regions = 10 + static_cast<int>(below(40));
        for (int k = 0; k < regions; ++k)
            s += "<path fill=\"" + colour() + "\" d=\"" +
                 outline(real(50, 950), real(50, 550), real(20, 90), 8 + static_cast<int>(below(30))) + "\"/>";
        return s + "</svg>";
    }

    std::string reuse()
    {
        std::string s = open(48, 48);
        // Neither shape has a fill, so a copy inherits the colour of its use. The leaf is drawn
        // around 0 0 so that a transform can place it.
        s += "<defs><symbol id=\"dot\" viewBox=\"0 0 10 10\"><circle cx=\"5\" cy=\"5\" r=\"4\"/></symbol>"
             "<path id=\"leaf\" d=\"" + outline(0, 0, 6, 5) + "\"/></defs>";
        const int copies = 3 + static_cast<int>(below(10));
        for (int k = 0; k < copies; ++k) {
            // A width and height equal to the symbol's view box keep the dot at scale 1, and 38 +
            // 10 = 48 keeps it inside the frame. For the leaf, scale applies before translate, so
            // its centre lands on the translation; at 1.5 its radius of 6 becomes 9.
            if (below(2))
                s += "<use href=\"#dot\" x=\"" + num(real(0, 38)) + "\" y=\"" + num(real(0, 38)) +
                     "\" width=\"10\" height=\"10\" fill=\"" + colour() + "\"/>";
            else
                s += "<use href=\"#leaf\" transform=\"translate(" + num(real(6, 42)) + " " + num(real(6, 42)) +
                     ") scale(" + num(real(0.5, 1.5)) + ")\" fill=\"" + colour() + "\"/>";
        }
        s += "<path fill=\"none\" stroke=\"" + colour() + "\" stroke-width=\"1.5\" stroke-dasharray=\"" +
             num(real(1, 4)) + " " + num(real(1, 3)) + "\" d=\"" + outline(24, 24, 20, 6) + "\"/>";
        return s + "</svg>";
    }

    std::string frame()
    {
        switch (below(3)) {
        case 0: { // wide or tall
            const bool wide = below(2) != 0;
            // The frame is 120 by 40 or 20 by 60; the outline's radius, 18 or 9, stays within half
            // of the short side.
            std::string s = open(wide ? 120 : 20, wide ? 40 : 60);
            s += "<rect width=\"100%\" height=\"100%\" rx=\"4\" fill=\"" + colour() + "\"/>";
            s += "<path fill=\"" + colour() + "\" d=\"" + outline(wide ? 60 : 10, wide ? 20 : 30, wide ? 18 : 9, 7) + "\"/>";
            return s + "</svg>";
        }
        case 1: { // an offset view box
            // The artwork moves with the view box: with x = -20 the box spans -20 to 80 and the
            // outline is centred on 30.
            const double x = real(-50, 50), y = real(-50, 50);
            std::string s = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"" + num(x) + " " + num(y) + " 100 100\">";
            s += "<path fill=\"" + colour() + "\" d=\"" + outline(x + 50, y + 50, 45, 9) + "\"/>";
            return s + "</svg>";
        }
        default: { // a size and no view box
            std::string s = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"32\">";
            s += "<path fill=\"" + colour() + "\" d=\"" + outline(16, 16, 14, 6) + "\"/>";
            return s + "</svg>";
        }
        }
    }
};

} // namespace norv::bench
