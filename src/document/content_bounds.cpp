/*
 * Works out the box around an element's geometry by walking the SVG tree on demand. of() answers
 * from done_ when it can; otherwise it marks the element in open_ and lets compute() do the work,
 * which calls of() again for children and for the target of a use. Each inner box is carried
 * outward through its transform and merged into the outer one. An unknown inner result makes the
 * outer one unknown, while one without a box changes nothing. Stroke widths are not read, so the
 * box covers bare geometry.
 */
#include "document/content_bounds.h"

#include "document/path_rounding.h"
#include "document/svg_document.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace norv {

// All four are needed: after a rotation or skew, any of them can be the outermost point.
std::vector<PlanePoint> PlaneBox::corners() const
{
    return {{minX, minY}, {maxX, minY}, {maxX, maxY}, {minX, maxY}};
}

namespace {

std::string_view trimmed(std::string_view s)
{
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; };
    while (!s.empty() && space(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && space(s.back()))
        s.remove_suffix(1);
    return s;
}

// A length in user units: a number, "px" allowed; `absent` when the attribute is missing,
// none when it is in other units or does not read.
std::optional<double> userLength(const SVGElement& e, std::string_view name, std::optional<double> absent)
{
    const std::string* value = e.findAttr(name);
    if (!value)
        return absent;
    std::string_view text = trimmed(*value);
    if (text.ends_with("px"))
        text.remove_suffix(2);
    const std::optional<double> number = parseCNumber(text);
    // Infinity and NaN count as unreadable. A caller that passes nullopt as `absent` makes a
    // missing attribute unknown too.
    return number && std::isfinite(*number) ? number : std::nullopt;
}

// The first box is copied, because merging {10, 10, 20, 20} with a default box of zeros would
// stretch it to the origin.
void include(std::optional<PlaneBox>& box, const PlaneBox& more)
{
    if (!box) {
        box = more;
        return;
    }
    box->minX = std::min(box->minX, more.minX);
    box->minY = std::min(box->minY, more.minY);
    box->maxX = std::max(box->maxX, more.maxX);
    box->maxY = std::max(box->maxY, more.maxY);
}

// Starts inside out so that the first point sets all four sides. An empty span would return that
// infinite box, so callers pass at least one point.
PlaneBox around(std::span<const PlanePoint> points)
{
    PlaneBox box{HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (const PlanePoint& p : points) {
        box.minX = std::min(box.minX, p.x);
        box.minY = std::min(box.minY, p.y);
        box.maxX = std::max(box.maxX, p.x);
        box.maxY = std::max(box.maxY, p.y);
    }
    return box;
}

// Elements that draw nothing where they stand (paint servers, effects, text for people).
bool drawsNothing(std::string_view name)
{
    return name == "linearGradient" || name == "radialGradient" || name == "filter" || name == "style" ||
           name == "title" || name == "desc" || name == "metadata" || name == "script" ||
           name.find(':') != std::string_view::npos; // another vocabulary's
}

} // namespace

ContentBounds::ContentBounds(const SVGElement& root)
    : root_(&root)
{
}

// The id map is built on the first lookup, so a tree in which no reference is followed costs no
// walk.
const SVGElement* ContentBounds::element(const std::string& id)
{
    if (!indexed_) {
        indexed_ = true;
        index();
    }
    const auto found = ids_.find(id);
    return found == ids_.end() ? nullptr : found->second;
}

void ContentBounds::index()
{
    std::vector<const SVGElement*> stack{root_};
    while (!stack.empty()) {
        const SVGElement& e = *stack.back();
        stack.pop_back();
        if (const std::string* id = e.findAttr("id"))
            ids_.emplace(*id, &e); // the first of an id is the one references reach
        for (const SVGNode& n : e.children)
            if (const SVGElement* child = n.asElement())
                stack.push_back(child);
    }
}

ContentBounds::Result ContentBounds::of(const SVGElement& element)
{
    if (auto found = done_.find(&element); found != done_.end())
        return found->second;
    // open_ is the chain of elements from the first call down to here. If a g with id "a" holds a
    // use of "#a", of(g) asks for the use, which asks for g again and gets unknown here; the use
    // and then g come out unknown as well.
    if (std::find(open_.begin(), open_.end(), &element) != open_.end())
        return {}; // a reference loop draws nothing known
    open_.push_back(&element);
    Result result = compute(element);
    open_.pop_back();
    // Stored only once compute() has returned, so the lookup above cannot find a half-made result.
    done_.emplace(&element, result);
    return result;
}

// Takes the element's own geometry first, then its children's. Its own transform is left to the
// caller; the use, svg and text branches return before the children are reached.
ContentBounds::Result ContentBounds::compute(const SVGElement& e)
{
    const std::string_view name = e.name;
    if (drawsNothing(name))
        return {true, std::nullopt};
    // Known and empty until something is added, unlike {}, which means unknown.
    Result result{true, std::nullopt};
    // Takes a corner and a size: 10, 20, 30, 40 becomes the box {10, 20, 40, 60}. One missing
    // value makes the whole result unknown.
    auto rect = [&](std::optional<double> x, std::optional<double> y, std::optional<double> w, std::optional<double> h) {
        if (!x || !y || !w || !h)
            result.known = false;
        else
            include(result.box, PlaneBox{*x, *y, *x + *w, *y + *h});
    };
    if (name == "path") {
        if (const std::string* d = e.findAttr("d"))
            if (auto box = pathDataBounds(*d))
                include(result.box, PlaneBox{(*box)[0], (*box)[1], (*box)[2], (*box)[3]});
    } else if (name == "rect" || name == "image" || name == "foreignObject") {
        const std::optional<double> none; // an image's or object's own size is not read here
        // A rect without a width counts as 0 wide and still leaves a flat box at its x; an image
        // without one turns the result unknown.
        rect(userLength(e, "x", 0), userLength(e, "y", 0), userLength(e, "width", name == "rect" ? 0 : none),
             userLength(e, "height", name == "rect" ? 0 : none));
    } else if (name == "circle" || name == "ellipse") {
        const auto cx = userLength(e, "cx", 0), cy = userLength(e, "cy", 0);
        // An ellipse's radius left out (or "auto") is its other one.
        auto radius = [&](std::string_view own, std::string_view other) {
            const std::string* v = e.findAttr(own);
            // With only rx="5" both radii are 5; with neither given both are 0 and the box shrinks
            // to the centre.
            return !v || trimmed(*v) == "auto" ? userLength(e, other, 0) : userLength(e, own, 0);
        };
        const auto rx = name == "circle" ? userLength(e, "r", 0) : radius("rx", "ry");
        const auto ry = name == "circle" ? userLength(e, "r", 0) : radius("ry", "rx");
        if (cx && cy && rx && ry)
            rect(*cx - *rx, *cy - *ry, 2 * *rx, 2 * *ry);
        else
            result.known = false;
    } else if (name == "line") {
        const auto x1 = userLength(e, "x1", 0), y1 = userLength(e, "y1", 0), x2 = userLength(e, "x2", 0),
                   y2 = userLength(e, "y2", 0);
        // The ends may come in either order: (30, 5) to (10, 25) becomes corner 10, 5 and size 20,
        // 20.
        if (x1 && y1 && x2 && y2)
            rect(std::min(*x1, *x2), std::min(*y1, *y2), std::fabs(*x2 - *x1), std::fabs(*y2 - *y1));
        else
            result.known = false;
    } else if (name == "polyline" || name == "polygon") {
        if (const std::string* points = e.findAttr("points")) {
            const std::vector<double> values = readNumberList(*points);
            std::vector<PlanePoint> read;
            // Numbers are taken in pairs and an odd last one is dropped: 0 0 10 5 7 gives (0, 0)
            // and (10, 5).
            for (std::size_t k = 0; k + 1 < values.size(); k += 2)
                read.push_back({values[k], values[k + 1]});
            if (!read.empty())
                include(result.box, around(read));
        }
    } else if (name == "use") {
        const std::string* href = e.findAttr("href");
        if (!href)
            href = e.findAttr("xlink:href");
        const auto x = userLength(e, "x", 0), y = userLength(e, "y", 0);
        if (!x || !y)
            return {};
        if (href && href->starts_with('#')) {
            const SVGElement* found = element(href->substr(1));
            if (!found)
                return result; // draws nothing
            const SVGElement& used = *found;
            if (used.name == "symbol" || used.name == "svg") {
                // Drawn in a viewport: the use's size, else the element's own.
                const std::optional<double> none;
                // The target's size stands in only when the use lacks the attribute; an unreadable
                // width on the use is not replaced. The target's content is not visited.
                rect(x, y, userLength(e, "width", userLength(used, "width", none)),
                     userLength(e, "height", userLength(used, "height", none)));
                return result;
            }
            const Result inner = of(used);
            if (!inner.known)
                return {};
            if (inner.box) {
                // of() leaves out the target's own transform, so it is combined here with the
                // shift by the use's x and y.
                PlaneMatrix placed{1, 0, 0, 1, *x, *y};
                if (const std::string* t = used.findAttr("transform")) {
                    const auto list = TransformList::parse(*t);
                    if (!list)
                        return {};
                    placed = placed.times(list->matrix());
                }
                std::vector<PlanePoint> corners = inner.box->corners();
                for (PlanePoint& p : corners)
                    p = placed.apply(p);
                include(result.box, around(corners));
            }
        }
        return result;
    } else if (name == "svg") {
        // A nested viewport clips what it holds.
        const std::optional<double> none;
        rect(userLength(e, "x", 0), userLength(e, "y", 0), userLength(e, "width", none), userLength(e, "height", none));
        return result;
    } else if (name == "text" || name == "tspan" || name == "textPath" || name == "tref" || name.starts_with("flow")) {
        return {}; // glyphs: their extent is the font's
    }
    if (!result.known)
        return result;
    for (const SVGNode& n : e.children) {
        const SVGElement* child = n.asElement();
        if (!child)
            continue;
        const Result inner = of(*child);
        if (!inner.known)
            return {};
        if (!inner.box)
            continue;
        // The child's box moves corner by corner into this element's coordinates. Boxing the moved
        // corners again can give more than the tightest fit: a 10 by 10 box turned by 45 degrees
        // becomes about 14.1 on each side.
        std::vector<PlanePoint> corners = inner.box->corners();
        if (const std::string* t = child->findAttr("transform")) {
            const auto list = TransformList::parse(*t);
            if (!list)
                return {};
            const PlaneMatrix m = list->matrix();
            for (PlanePoint& p : corners)
                p = m.apply(p);
        }
        include(result.box, around(corners));
    }
    // Finite lengths can still overflow when added or transformed, as 1e308 + 1e308 does; such a
    // box is reported as unknown.
    if (result.box && !(std::isfinite(result.box->minX) && std::isfinite(result.box->minY) &&
                        std::isfinite(result.box->maxX) && std::isfinite(result.box->maxY)))
        return {};
    return result;
}

} // namespace norv
