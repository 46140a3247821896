#include "raster_hairline_rows.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

namespace norv {

namespace {

// The judge's channel and count (a pixel counts when a channel lies more than this outside the
// other picture's 3 × 3 neighbourhood; more than that many pixels are seen).
constexpr double kJudgeChannel = 32;
// The estimate counts up to 33 pixels where the flags are drawn alike (strokes over other
// paint, which the estimate takes as the paper): it tells a part from twice the judge's count.
constexpr int kEstimatePixels = 40;
// Curves are told from this many pixels off: a wing of the Virgin Islands' eagle alone, 27 by
// the estimate, is 34 visibly off at 256 px. (The estimate takes the most measured at each
// width, and any fill's contrast: San Marino's flag estimates 149 at 256 px, drawn 16 off.)
constexpr double kCurveEstimatePixels = 24;
// Counting the paint beside the curves, they are told from this many: the estimate so comes
// within a third of the drawings' count where they part (25 to 29 pixels where it gives 20 to 24).
constexpr double kCurveBesideEstimatePixels = 16;
// A stroke's own fill counts from this width in pixels (outlines of fills near their colour
// measured alike from 0.48 px; thinner, 0.2 to 0.3 px, some part: dark fills of gq, ky, vi).
constexpr double kOwnFillLeastWidth = 0.45;
// ...and from this one where the fill lies within kOwnFillNearLevels of the stroke's colour
// (green, red and dark green fills outlined a shade darker, 0.2 to 0.44 px wide: 0 or 1
// pixel off along 1,300 px of curves; San Marino's flag so at 86 to 122 px: 0 to 7). Darker
// fills under black, 97 to 154 levels apart, part on real flags: the British Virgin Islands'
// shield at 187 px (inside a white rim 1.4 px wide on dark blue: 37 pixels), Equatorial
// Guinea's tree at 961 and 984 px (112 and 115).
constexpr double kOwnFillNearWidth = 0.30;
constexpr double kOwnFillNearLevels = 64;
// The paint beside a curve counts this far from its middle, in pixels (the judge's
// neighbourhood: a pixel either side of the pixel the line crosses).
constexpr double kSideReachPixels = 1.5;
// ...while the line is under this many pixels wide. (Wider, the rates above run low on real
// flags, up to three times, and the paint beside the line no longer makes up for it.)
constexpr double kSideMostPixels = 0.5;
// ...and where they take at least half of its pixels off.
constexpr double kSideMostShare = 0.5;
// A piece counts while it runs within this slope of an axis.
constexpr double kNearAxisSlope = 0.2;
// Lines further apart than this many pixels never share a pixel's neighbourhood (each tints
// half a pixel either side of it at most).
constexpr double kNeighbourPixels = 3;
// A lone line is laid while it may part within this many levels of the judge's channel.
constexpr double kAloneMargin = 1;
// Pieces paired at most (about 12 million pairs).
constexpr std::size_t kMostPiecesPaired = 5000;
// The page's hairline rows come out a level under the box's share.
constexpr double kPageRowLoss = 1;
// A straight piece is laid as a diagonal while its smaller run is at least this share of its
// larger (within 6.3° of 45°; measured parting within 0.5°, the drift laid pixel by pixel).
constexpr double kDiagonalSlope = 0.8;
// librsvg covers a thin diagonal's pixels by this much more than the band's area (drawn: 93
// and 102 of 255 where the area gives 87 and 96, lines 0.35 and 0.53 px wide)...
constexpr double kDiagonalLibrsvgGain = 1.06;
// ...and diagonals are told from this many levels under the judge's channel. Of 33 measured
// lines that part, the estimate so misses none (by the area alone and two levels under the
// channel it missed three, 0.35 and 0.53 px wide); it counts 51 of 213 alike ones, each
// within a few pixels of the judge's count or a few levels of its channel.
constexpr double kDiagonalMargin = 1;
// ...and from more than the judge's count of pixels.
constexpr int kJudgePixels = 20;

// What a pixel of a row holds on each engine, in levels of a channel.
struct Entry {
    std::int32_t x = 0;
    float page = 0, librsvg = 0;
};

// The pixels touched, row by row (each row's entries sorted by x and merged once laid).
using Picture = std::vector<std::vector<Entry>>;

// Adds `levels` times each row's share of [from, to) to row (or column) `across` of the
// picture, the way running along `along` (whether it runs along x).
void addBand(Picture& picture, bool alongX, std::int64_t along, double from, double to, double levels, bool page,
             int width, int height)
{
    const auto first = static_cast<std::int64_t>(std::floor(from));
    for (std::int64_t r = first; r < to; ++r) {
        const double share = std::min<double>(to, r + 1) - std::max<double>(from, r);
        if (share <= 0)
            continue;
        const std::int64_t x = alongX ? along : r, y = alongX ? r : along;
        if (x < 0 || y < 0 || x >= width || y >= height)
            continue;
        double add = share * levels;
        if (page)
            add = add >= kPageRowLoss ? add - kPageRowLoss : 0;
        Entry e{static_cast<std::int32_t>(x), 0, 0};
        (page ? e.page : e.librsvg) = static_cast<float>(add);
        picture[static_cast<std::size_t>(y)].push_back(e);
    }
}

void merge(std::vector<Entry>& row)
{
    std::sort(row.begin(), row.end(), [](const Entry& a, const Entry& b) { return a.x < b.x; });
    std::size_t out = 0;
    for (std::size_t i = 0; i < row.size(); ++i) {
        if (out > 0 && row[out - 1].x == row[i].x) {
            // (Painted over one another: each over what lies below.)
            Entry& e = row[out - 1];
            e.page += row[i].page * (1 - std::min(e.page, 255.0f) / 255);
            e.librsvg += row[i].librsvg * (1 - std::min(e.librsvg, 255.0f) / 255);
        } else {
            row[out++] = row[i];
        }
    }
    row.resize(out);
}

// A straight piece in pixels, as it is laid: along the axis it runs most along (x when
// `alongX`), from `a0` by `da`, across it from `b0` by `db`.
struct Run {
    bool alongX = true;
    double a0 = 0, b0 = 0, da = 0, db = 0;
};

Run runOf(double x0, double y0, double x1, double y1)
{
    const double dx = x1 - x0, dy = y1 - y0;
    const bool alongX = std::abs(dx) >= std::abs(dy);
    return {alongX, alongX ? x0 : y0, alongX ? y0 : x0, alongX ? dx : dy, alongX ? dy : dx};
}

// Calls `at(i, across)` for each pixel i along the run whose centre it passes (a shared end
// counted once), `across` where it crosses that centre, in a picture `extent` pixels along.
template <class At>
void eachCentre(const Run& run, double extent, const At& at)
{
    if (run.da == 0)
        return;
    const double low = std::min(run.a0, run.a0 + run.da), high = std::max(run.a0, run.a0 + run.da);
    const auto first = static_cast<std::int64_t>(std::max(0.0, std::ceil(std::max(low, -1.0) - 0.5)));
    const double last = std::min(high, extent + 1);
    for (std::int64_t i = first; i + 0.5 < last; ++i) {
        const double centre = i + 0.5;
        if (centre < low || i >= extent)
            continue;
        at(i, run.b0 + (centre - run.a0) * run.db / run.da);
    }
}

// How many pixels of `picture` lie more than `channel` outside the other engine's 3 × 3
// neighbourhood (the larger count of either engine's).
int picturesOff(Picture& picture, double channel)
{
    std::vector<std::size_t> touched;
    for (std::size_t y = 0; y < picture.size(); ++y)
        if (!picture[y].empty()) {
            merge(picture[y]);
            touched.push_back(y);
        }
    int pageOff = 0, librsvgOff = 0;
    for (const std::size_t y : touched) {
        for (const Entry& mine : picture[y]) {
            float pageLow = 255, pageHigh = 0, librsvgLow = 255, librsvgHigh = 0;
            int seen = 0;
            for (std::size_t ny = y > 0 ? y - 1 : 0; ny <= y + 1 && ny < picture.size(); ++ny) {
                const std::vector<Entry>& row = picture[ny];
                auto it = std::lower_bound(row.begin(), row.end(), mine.x - 1,
                                           [](const Entry& e, std::int32_t x) { return e.x < x; });
                for (; it != row.end() && it->x <= mine.x + 1; ++it, ++seen) {
                    pageLow = std::min(pageLow, std::min(it->page, 255.0f));
                    pageHigh = std::max(pageHigh, std::min(it->page, 255.0f));
                    librsvgLow = std::min(librsvgLow, std::min(it->librsvg, 255.0f));
                    librsvgHigh = std::max(librsvgHigh, std::min(it->librsvg, 255.0f));
                }
            }
            // (A neighbour untouched holds nothing on either.)
            if (seen < 9)
                pageLow = librsvgLow = 0;
            const double page = std::min(mine.page, 255.0f), librsvg = std::min(mine.librsvg, 255.0f);
            pageOff += page > librsvgHigh + channel || page < librsvgLow - channel;
            librsvgOff += librsvg > pageHigh + channel || librsvg < pageLow - channel;
        }
    }
    return std::max(pageOff, librsvgOff);
}

// The area of the unit pixel at (`px`, `py`) where n · p <= t (n of unit length).
double pixelBelow(double px, double py, double nx, double ny, double t)
{
    const std::array<std::array<double, 2>, 4> square{{{px, py}, {px + 1, py}, {px + 1, py + 1}, {px, py + 1}}};
    std::array<std::array<double, 2>, 8> kept{};
    std::size_t n = 0;
    for (std::size_t k = 0; k < 4; ++k) {
        const auto& a = square[k];
        const auto& b = square[(k + 1) % 4];
        const double da = nx * a[0] + ny * a[1] - t, db = nx * b[0] + ny * b[1] - t;
        if (da <= 0)
            kept[n++] = a;
        if ((da < 0) != (db < 0) && da != db) {
            const double u = da / (da - db);
            kept[n++] = {a[0] + u * (b[0] - a[0]), a[1] + u * (b[1] - a[1])};
        }
    }
    double area = 0;
    for (std::size_t k = 0; k < n; ++k)
        area += kept[k][0] * kept[(k + 1) % n][1] - kept[(k + 1) % n][0] * kept[k][1];
    return std::clamp(std::abs(area) / 2, 0.0, 1.0);
}

// The page's measure of a vector's length (the larger part and half the smaller).
double pageLength(double x, double y)
{
    const double a = std::abs(x), b = std::abs(y);
    return std::max(a, b) + std::min(a, b) / 2;
}

} // namespace

std::optional<std::array<int, 3>> writtenColour(std::string_view paint)
{
    if (paint == "black")
        return std::array<int, 3>{0, 0, 0};
    if (paint == "white")
        return std::array<int, 3>{255, 255, 255};
    if (paint.empty() || paint[0] != '#' || (paint.size() != 4 && paint.size() != 7))
        return std::nullopt;
    std::array<int, 3> c{};
    const bool shortForm = paint.size() == 4;
    for (int k = 0; k < 3; ++k) {
        int value = 0;
        for (int d = 0; d < (shortForm ? 1 : 2); ++d) {
            const char h = paint[static_cast<std::size_t>(1 + (shortForm ? k : 2 * k + d))];
            const int digit = h >= '0' && h <= '9' ? h - '0' : h >= 'a' && h <= 'f' ? h - 'a' + 10
                                                              : h >= 'A' && h <= 'F' ? h - 'A' + 10 : -1;
            if (digit < 0)
                return std::nullopt;
            value = value * 16 + digit;
        }
        c[static_cast<std::size_t>(k)] = shortForm ? value * 17 : value;
    }
    return c;
}

double hairlineContrast(std::string_view stroke, const std::vector<std::string_view>& fills)
{
    const std::optional<std::array<int, 3>> s = writtenColour(stroke);
    if (!s)
        return 1;
    int most = 0;
    const auto against = [&](const std::array<int, 3>& c) {
        for (std::size_t k = 0; k < 3; ++k)
            most = std::max(most, std::abs((*s)[k] - c[k]));
    };
    against({255, 255, 255});
    for (const std::string_view fill : fills)
        if (const std::optional<std::array<int, 3>> c = writtenColour(fill))
            against(*c);
    return most / 255.0;
}

double hairlineCurveContrast(std::string_view stroke, std::string_view ownFill,
                             const std::vector<std::string_view>& fills)
{
    const std::optional<std::array<int, 3>> s = writtenColour(stroke), f = writtenColour(ownFill);
    if (s && f) {
        int most = 0;
        for (std::size_t k = 0; k < 3; ++k)
            most = std::max(most, std::abs((*s)[k] - (*f)[k]));
        if (most < kHairlineCurveLeastLevels)
            return most / 255.0;
    }
    return hairlineContrast(stroke, fills);
}

bool hairlineDiagonal(double dx, double dy)
{
    const double a = std::abs(dx), b = std::abs(dy);
    return std::max(a, b) > 0 && std::min(a, b) >= kDiagonalSlope * std::max(a, b);
}

HairlineStroke hairlineStroke(const std::vector<Subpath>& outline, const std::array<double, 6>& ctm, double originX,
                              double originY, double width, double alpha, double boxWidth, double boxHeight)
{
    HairlineStroke stroke;
    const double det = std::abs(ctm[0] * ctm[3] - ctm[1] * ctm[2]);
    stroke.width = width * std::sqrt(det);
    stroke.levels = stroke.curveLevels = 255 * std::clamp(alpha, 0.0, 1.0);
    const auto place = [&](double x, double y) {
        return std::array<double, 2>{ctm[0] * x + ctm[2] * y + ctm[4] - originX, ctm[1] * x + ctm[3] * y + ctm[5] - originY};
    };
    const double across = pageLength(ctm[0] * width, ctm[1] * width), down = pageLength(ctm[2] * width, ctm[3] * width);
    stroke.pageWidth = (across + down) / 2;
    stroke.pageWidest = std::max(across, down);
    // Straight pieces nearly along an axis only: where a hairline's rows part from the band's
    // along a whole run (a curve's or a slant's pixels each meet it otherwise).
    for (const Subpath& subpath : outline)
        for (const OutlinePiece& piece : subpath.pieces) {
            if (!piece.straight) {
                // (A curve counts by the share of its ends that lie in the view box: what lies
                // outside is not drawn.)
                int inside = 0;
                for (const std::array<double, 2>& p : {place(piece.x0, piece.y0), place(piece.x1, piece.y1)})
                    inside += boxWidth <= 0 || (p[0] >= 0 && p[1] >= 0 && p[0] <= boxWidth && p[1] <= boxHeight);
                stroke.curves += piece.length * std::sqrt(det) * inside / 2;
                continue;
            }
            const std::array<double, 2> from = place(piece.x0, piece.y0), to = place(piece.x1, piece.y1);
            const double dx = std::abs(to[0] - from[0]), dy = std::abs(to[1] - from[1]);
            if (std::min(dx, dy) <= kNearAxisSlope * std::max(dx, dy) && std::max(dx, dy) > 0)
                stroke.segments.push_back({from[0], from[1], to[0], to[1]});
            // (librsvg's band: the stroke's area over the piece's length in the root.)
            else if (hairlineDiagonal(dx, dy) && piece.length > 0)
                stroke.diagonals.push_back({from[0], from[1], to[0], to[1], width * det * piece.length / std::hypot(dx, dy)});
        }
    return stroke;
}

void measureHairlineNeighbours(std::vector<HairlineStroke>& strokes)
{
    std::vector<HairlineSegment*> all;
    for (HairlineStroke& stroke : strokes)
        for (HairlineSegment& s : stroke.segments)
            all.push_back(&s);
    // (Past this many, every piece is taken as having a neighbour: the pairs cost too much.)
    if (all.size() > kMostPiecesPaired) {
        for (HairlineSegment* s : all)
            s->near = 0;
        return;
    }
    const auto alongX = [](const HairlineSegment& s) { return std::abs(s.x1 - s.x0) >= std::abs(s.y1 - s.y0); };
    for (std::size_t i = 0; i < all.size(); ++i)
        for (std::size_t j = i + 1; j < all.size(); ++j) {
            HairlineSegment& a = *all[i];
            HairlineSegment& b = *all[j];
            const bool x = alongX(a);
            if (x != alongX(b))
                continue;
            // Along and across the way both run.
            const double a0 = x ? a.x0 : a.y0, a1 = x ? a.x1 : a.y1, b0 = x ? b.x0 : b.y0, b1 = x ? b.x1 : b.y1;
            const double from = std::max(std::min(a0, a1), std::min(b0, b1));
            const double to = std::min(std::max(a0, a1), std::max(b0, b1));
            if (from > to)
                continue;
            const auto across = [x](const HairlineSegment& s, double t) {
                const double s0 = x ? s.x0 : s.y0, s1 = x ? s.x1 : s.y1, c0 = x ? s.y0 : s.x0, c1 = x ? s.y1 : s.x1;
                return s1 == s0 ? c0 : c0 + (t - s0) * (c1 - c0) / (s1 - s0);
            };
            const double d0 = across(a, from) - across(b, from), d1 = across(a, to) - across(b, to);
            const double d = (d0 < 0) != (d1 < 0) ? 0 : std::min(std::abs(d0), std::abs(d1));
            a.near = std::min(a.near, d);
            b.near = std::min(b.near, d);
        }
}

int hairlineRowsOff(const std::vector<HairlineStroke>& strokes, double scale, double left, double top, int width,
                    int height)
{
    // (Most sizes lay nothing: a picture's rows are made only for a stroke that counts there.)
    const bool any = std::any_of(strokes.begin(), strokes.end(), [scale](const HairlineStroke& stroke) {
        const double w = stroke.width * scale;
        return stroke.levels * w > kJudgeChannel && w <= 1;
    });
    if (!any || width <= 0 || height <= 0)
        return 0;
    Picture picture(static_cast<std::size_t>(height));
    for (const HairlineStroke& stroke : strokes) {
        // (A stroke whose whole alpha is under the judge's channel tints a pixel either side of
        // it by half that at most, so it counts only with others the estimate leaves out.)
        const double w = stroke.width * scale;
        if (!(stroke.levels * w > kJudgeChannel) || w > 1)
            continue;
        // Alone, a line parts by w(1 - w)/2 of its levels at most (and the page's lost level).
        const bool alone = stroke.levels * w * (1 - w) / 2 + kPageRowLoss > kJudgeChannel - kAloneMargin;
        for (const HairlineSegment& s : stroke.segments) {
            if (!alone && s.near * scale > kNeighbourPixels)
                continue;
            const Run run = runOf(s.x0 * scale + left, s.y0 * scale + top, s.x1 * scale + left, s.y1 * scale + top);
            if (run.da == 0)
                continue;
            // Across the way it runs, librsvg's band holds the width stretched by its slope.
            const double band = w * std::hypot(run.da, run.db) / std::abs(run.da);
            eachCentre(run, run.alongX ? width : height, [&](std::int64_t i, double across) {
                addBand(picture, run.alongX, i, across - 0.5, across + 0.5, stroke.levels * w, true, width, height);
                addBand(picture, run.alongX, i, across - band / 2, across + band / 2, stroke.levels, false, width, height);
            });
        }
    }
    return picturesOff(picture, kJudgeChannel);
}

int hairlineDiagonalsOff(const std::vector<HairlineStroke>& strokes, double scale, double left, double top, int width,
                         int height)
{
    const double channel = kJudgeChannel - kDiagonalMargin;
    const auto counts = [scale, channel](const HairlineStroke& stroke) {
        return !stroke.diagonals.empty() && stroke.pageWidest * scale <= 1 &&
               stroke.levels * stroke.pageWidth * scale > channel;
    };
    if (width <= 0 || height <= 0 || std::none_of(strokes.begin(), strokes.end(), counts))
        return 0;
    // Each stroke alone, its pixels counted by the share of its diagonals that stand apart
    // from the paint beside them (read out to a pixel and a half).
    Picture picture(static_cast<std::size_t>(height));
    double off = 0;
    for (const HairlineStroke& stroke : strokes) {
        if (!counts(stroke))
            continue;
        std::size_t reach = 0;
        while (reach + 1 < kSideReaches && kSideReach[reach] * stroke.width * scale < kSideReachPixels)
            ++reach;
        if (!(stroke.diagonalShares[reach] > 0))
            continue;
        for (const HairlineDiagonal& d : stroke.diagonals) {
            const double x0 = d.x0 * scale + left, y0 = d.y0 * scale + top;
            const Run run = runOf(x0, y0, d.x1 * scale + left, d.y1 * scale + top);
            const double length = std::hypot(run.da, run.db);
            if (run.da == 0 || !(length > 0))
                continue;
            // The band's sides as n · p = c ± half, n across the piece.
            const double nx = -(run.alongX ? run.db : run.da) / length, ny = (run.alongX ? run.da : run.db) / length;
            const double c = nx * x0 + ny * y0, half = d.band * scale / 2;
            // How far across a row (or column) the band spreads from where the piece crosses it.
            const double spread = half * length / std::abs(run.da) + 1;
            const double span = run.alongX ? height : width;
            eachCentre(run, run.alongX ? width : height, [&](std::int64_t i, double across) {
                addBand(picture, run.alongX, i, across - 0.5, across + 0.5, stroke.levels * stroke.pageWidth * scale,
                        true, width, height);
                const auto from = static_cast<std::int64_t>(std::max(0.0, std::floor(across - spread)));
                const auto to = static_cast<std::int64_t>(std::min(span - 1, std::floor(across + spread)));
                for (std::int64_t r = from; r <= to; ++r) {
                    const double px = static_cast<double>(run.alongX ? i : r), py = static_cast<double>(run.alongX ? r : i);
                    const double share = pixelBelow(px, py, nx, ny, c + half) - pixelBelow(px, py, nx, ny, c - half);
                    if (share <= 0)
                        continue;
                    Entry e{static_cast<std::int32_t>(px), 0, static_cast<float>(share * stroke.levels * kDiagonalLibrsvgGain)};
                    picture[static_cast<std::size_t>(py)].push_back(e);
                }
            });
        }
        off += picturesOff(picture, channel) * stroke.diagonalShares[reach];
        for (std::vector<Entry>& row : picture)
            row.clear();
    }
    return static_cast<int>(std::lround(off));
}

double hairlineCurvesOff(const std::vector<HairlineStroke>& strokes, double scale, bool sides)
{
    // The share of a curve's pixels off by its width in pixels, black on white (the most
    // measured at each width, between them linearly).
    static constexpr std::array<std::array<double, 2>, 7> kRate{
        {{0.15, 0}, {0.25, 0.02}, {0.35, 0.05}, {0.45, 0.10}, {0.8, 0.10}, {1.0, 0.045}, {1.0001, 0}}};
    double off = 0;
    for (const HairlineStroke& stroke : strokes) {
        const double w = stroke.width * scale;
        if (!(w > kRate.front()[0]) || w > 1)
            continue;
        double rate = 0;
        for (std::size_t k = 1; k < kRate.size(); ++k)
            if (w <= kRate[k][0]) {
                const double t = (w - kRate[k - 1][0]) / (kRate[k][0] - kRate[k - 1][0]);
                rate = kRate[k - 1][1] + t * (kRate[k][1] - kRate[k - 1][1]);
                break;
            }
        // (Its own fill's side counts only from the width such outlines are measured alike.)
        const bool ownCounts =
            w >= kOwnFillLeastWidth || (w >= kOwnFillNearWidth && stroke.curveLevels <= kOwnFillNearLevels);
        const double levels = ownCounts ? stroke.curveLevels : stroke.levels;
        // (The paint on its sides read out to a pixel and a half, or as far as it was read.)
        std::size_t reach = 0;
        while (reach + 1 < kSideReaches && kSideReach[reach] * w < kSideReachPixels)
            ++reach;
        const double share = (ownCounts ? stroke.sideShares : stroke.sideSharesOwnApart)[reach];
        const double beside = sides && w < kSideMostPixels && share < kSideMostShare ? share : 1;
        const double contrast =
            std::min(std::clamp((levels - kHairlineCurveLeastLevels) / (255 - kHairlineCurveLeastLevels), 0.0, 1.0),
                     beside);
        off += stroke.curves * scale * rate * contrast;
    }
    return off;
}

bool hairlineCurvesPart(const std::vector<HairlineStroke>& strokes, double scale)
{
    return hairlineCurvesOff(strokes, scale, false) > kCurveEstimatePixels &&
           hairlineCurvesOff(strokes, scale, true) > kCurveBesideEstimatePixels;
}

bool hairlineRowsPart(const std::vector<HairlineStroke>& strokes, double scale, double left, double top, int width,
                      int height)
{
    return hairlineRowsOff(strokes, scale, left, top, width, height) > kEstimatePixels ||
           hairlineDiagonalsOff(strokes, scale, left, top, width, height) > kJudgePixels;
}

} // namespace norv
