/*
 * Holds the element tree of an SVG document and turns its attribute texts into numbers. Comparing,
 * destroying and walking a tree use explicit work lists instead of recursion, so nesting depth
 * costs heap memory and not call stack. Number reading rests on parseCNumber: lists and lengths
 * are cut into pieces for it, and the document's view box and size are derived from those two.
 */
#include "svg_document.h"
#include "base/text_trim.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <utility>

namespace norv {

// A null element is stored as given, which is why comparison, childElements, the walk and the
// destructor each test the pointer.
SVGNode SVGNode::makeElement(SVGElementPtr element)
{
    SVGNode n;
    n.kind = Kind::element;
    n.element = std::move(element);
    return n;
}

SVGNode SVGNode::makeText(std::string text)
{
    SVGNode n;
    n.kind = Kind::text;
    n.text = std::move(text);
    return n;
}

SVGNode SVGNode::makeComment(std::string text)
{
    SVGNode n;
    n.kind = Kind::comment;
    n.text = std::move(text);
    return n;
}

SVGNode SVGNode::makeCData(std::string text)
{
    SVGNode n;
    n.kind = Kind::cdata;
    n.text = std::move(text);
    return n;
}

SVGNode SVGNode::makePI(std::string target, std::string data)
{
    SVGNode n;
    n.kind = Kind::pi;
    // The target shares the text field with the other kinds; data is filled for this kind alone,
    // so shallowNodeEqual compares it only here.
    n.text = std::move(target);
    n.data = std::move(data);
    return n;
}

namespace {

// Compares everything but element payloads; those are left to the caller.
bool shallowNodeEqual(const SVGNode& a, const SVGNode& b)
{
    if (a.kind != b.kind)
        return false;
    switch (a.kind) {
    case SVGNode::Kind::element:
        // Two null elements match and a null never matches a real one; the contents are compared
        // by elementsEqual.
        return (a.element == nullptr) == (b.element == nullptr);
    case SVGNode::Kind::pi:
        return a.text == b.text && a.data == b.data;
    default:
        return a.text == b.text;
    }
}

// Structural equality without recursion, so very deep trees are safe.
bool elementsEqual(const SVGElement* a, const SVGElement* b)
{
    std::vector<std::pair<const SVGElement*, const SVGElement*>> work{{a, b}};
    while (!work.empty()) {
        auto [x, y] = work.back();
        work.pop_back();
        // A subtree shared by both sides is skipped without descending, and two nulls count as
        // equal.
        if (x == y)
            continue;
        if (!x || !y)
            return false;
        // Attributes compare as a list, so the same attributes in another order make the elements
        // unequal. The size check also lets the loop below index both child lists with one
        // counter.
        if (x->name != y->name || x->attributes != y->attributes ||
            x->children.size() != y->children.size())
            return false;
        for (std::size_t i = 0; i < x->children.size(); ++i) {
            const SVGNode& cx = x->children[i];
            const SVGNode& cy = y->children[i];
            if (!shallowNodeEqual(cx, cy))
                return false;
            if (cx.kind == SVGNode::Kind::element)
                work.emplace_back(cx.element.get(), cy.element.get());
        }
    }
    return true;
}

} // namespace

bool SVGNode::operator==(const SVGNode& other) const
{
    if (!shallowNodeEqual(*this, other))
        return false;
    if (kind == Kind::element)
        return elementsEqual(element.get(), other.element.get());
    return true;
}

SVGElement::SVGElement(std::string n, std::vector<SVGAttribute> a, std::vector<SVGNode> c)
    : name(std::move(n)), attributes(std::move(a)), children(std::move(c))
{
}

SVGElement::~SVGElement()
{
    // Take every grandchild list out of the children about to die, level by level, so no
    // destructor runs more than one level deep. Only whole lists move, never single nodes.
    std::vector<std::vector<SVGNode>> pending;
    // An element with another owner keeps its children, because it outlives this destructor and
    // must stay intact. For a sole owner, moving the list out leaves the child nothing to destroy
    // below itself.
    auto harvest = [&pending](std::vector<SVGNode>& nodes) {
        for (auto& n : nodes)
            if (n.element && !n.element->children.empty() && n.element.use_count() == 1)
                pending.push_back(std::move(n.element->children));
    };
    harvest(children);
    while (!pending.empty()) {
        // The list is moved to a local because harvest may push to pending. Its nodes die at the
        // end of this round, after harvest has emptied them, so the order of these steps is what
        // keeps destruction shallow.
        std::vector<SVGNode> level = std::move(pending.back());
        pending.pop_back();
        harvest(level);
    }
}

SVGElementPtr SVGElement::make(std::string name, std::vector<SVGAttribute> attributes,
                               std::vector<SVGNode> children)
{
    return std::make_shared<SVGElement>(std::move(name), std::move(attributes),
                                        std::move(children));
}

// The first match wins if a name occurs twice. The pointer leads into attributes and is valid only
// until that list changes; an attribute with an empty value gives a pointer to an empty string,
// not null.
const std::string* SVGElement::findAttr(std::string_view n) const
{
    for (const auto& a : attributes)
        if (a.name == n)
            return &a.value;
    return nullptr;
}

// Returns a copy, so the result stays usable after the attributes change.
std::optional<std::string> SVGElement::attr(std::string_view n) const
{
    if (const std::string* v = findAttr(n))
        return *v;
    return std::nullopt;
}

// No value means removal, whereas an empty string is stored as a value. An existing attribute
// keeps its place in the list and a new one goes to the end.
void SVGElement::setAttr(std::string_view n, std::optional<std::string> value)
{
    if (!value) {
        removeAttr(n);
        return;
    }
    for (auto& a : attributes) {
        if (a.name == n) {
            a.value = std::move(*value);
            return;
        }
    }
    attributes.push_back({std::string(n), std::move(*value)});
}

void SVGElement::removeAttr(std::string_view n)
{
    std::erase_if(attributes, [&](const SVGAttribute& a) { return a.name == n; });
}

bool SVGElement::hasAttr(std::string_view n) const
{
    return findAttr(n) != nullptr;
}

void SVGElement::appendChild(SVGNode node)
{
    children.push_back(std::move(node));
}

// The list is a snapshot, but its pointers share the elements with the tree, so edits made through
// them show up there.
std::vector<SVGElementPtr> SVGElement::childElements() const
{
    std::vector<SVGElementPtr> out;
    for (const auto& c : children)
        if (c.kind == SVGNode::Kind::element && c.element)
            out.push_back(c.element);
    return out;
}

// The starting element is held by reference only, so the caller must keep it alive for the whole
// walk. With children b and c, c is pushed first and b is popped first, and all of b's descendants
// come before c.
void SVGElement::walkElements(const std::function<void(SVGElement&)>& body)
{
    // One explicit stack of elements still to visit, each parent's children pushed in
    // reverse as they stood after body ran on it: document order, and shared pointers keep
    // removed ones alive until visited.
    body(*this);
    std::vector<SVGElementPtr> stack;
    auto pushChildren = [&](const SVGElement& e) {
        for (auto c = e.children.rbegin(); c != e.children.rend(); ++c)
            if (c->kind == SVGNode::Kind::element && c->element)
                stack.push_back(c->element);
    };
    pushChildren(*this);
    while (!stack.empty()) {
        // The local pointer keeps the element alive while body runs, even if body detaches it from
        // its parent.
        SVGElementPtr el = std::move(stack.back());
        stack.pop_back();
        body(*el);
        pushChildren(*el);
    }
}

bool SVGElement::operator==(const SVGElement& other) const
{
    return elementsEqual(this, &other);
}

// ---------------------------------------------------------------------------------

std::optional<double> parseCNumber(std::string_view s)
{
    if (s.empty())
        return std::nullopt;
    std::size_t i = 0;
    bool negative = false;
    // The sign is taken off here because from_chars accepts no plus; a second sign then fails the
    // digit test below.
    if (s[0] == '+' || s[0] == '-') {
        negative = s[0] == '-';
        i = 1;
    }
    // from_chars would also take "inf", "nan" and hex forms; C's syntax here is
    // digits with an optional fraction and exponent only.
    if (i >= s.size() || !(isAsciiDigit(s[i]) || s[i] == '.'))
        return std::nullopt;
    // A leading point needs a digit after it, so "." and ".e5" are refused while ".5" and "5."
    // pass.
    if (s[i] == '.' && (i + 1 >= s.size() || !isAsciiDigit(s[i + 1])))
        return std::nullopt;
    // Plain decimals of up to 15 digits (nearly every number of path data) are an exact
    // integer divided by an exact power of ten: one correctly rounded division gives
    // the same double as the general conversion, many times faster.
    {
        static constexpr double powers[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        std::uint64_t mantissa = 0;
        // fraction is -1 until the point is seen, then counts the digits after it. For "-12.50"
        // the mantissa is 1250 and fraction 2, so 1250 / 100 gives 12.5, negated at the end.
        int digits = 0, fraction = -1;
        std::size_t k = i;
        for (; k < s.size() && digits <= 15; ++k) {
            const char c = s[k];
            if (isAsciiDigit(c)) {
                mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
                digits += mantissa > 0; // leading zeros do not count
                fraction += fraction >= 0;
            } else if (c == '.' && fraction < 0) {
                fraction = 0;
            } else {
                break;
            }
        }
        // An exponent, a second point, a 16th significant digit or more than 15 decimals falls
        // through to the general conversion. The bound on fraction also keeps the index inside
        // powers.
        if (k == s.size() && digits <= 15 && fraction <= 15) {
            const double value = static_cast<double>(mantissa) / powers[std::max(fraction, 0)];
            return negative ? -value : value;
        }
    }
    double value = 0;
    const char* first = s.data() + i;
    const char* last = s.data() + s.size();
    auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
    // Leftover characters refuse the whole text, as in "5px" or "1.2.3". On a range error ptr
    // still marks the end of the matched number, so this test holds for that case too.
    if (ptr != last)
        return std::nullopt;
    if (ec == std::errc::result_out_of_range) {
        // strtod semantics: huge magnitudes saturate, tiny ones underflow to zero.
        bool expNegative = false;
        if (auto e = s.find_first_of("eE"); e != std::string_view::npos && e + 1 < s.size())
            expNegative = s[e + 1] == '-';
        // from_chars leaves value untouched on a range error, so it is set here: "1e999" gives
        // infinity and "1e-999" zero. Callers that need a finite number must test for it, as
        // SVGDimensions::parseNumber does.
        value = expNegative ? 0.0 : HUGE_VAL;
    } else if (ec != std::errc()) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

namespace {
bool isListSeparator(char c)
{
    return c == ',' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
} // namespace

namespace {

bool isDigitChar(char c) { return c >= '0' && c <= '9'; }

// The numbers a piece without separators holds by SVG's grammar, where a sign or a second
// decimal point starts the next number ("-100-100", ".5.5", "1e2.5"); nullopt when the
// piece holds anything else.
std::optional<std::vector<double>> gluedNumbers(std::string_view piece)
{
    // Each round takes the longest number starting at i: "1e2.5" yields 100, then 0.5. One bad
    // round discards the numbers already found in the piece.
    std::vector<double> out;
    std::size_t i = 0;
    const std::size_t n = piece.size();
    while (i < n) {
        const std::size_t start = i;
        if (piece[i] == '+' || piece[i] == '-')
            ++i;
        std::size_t digits = 0;
        while (i < n && isDigitChar(piece[i]))
            ++i, ++digits;
        if (i < n && piece[i] == '.') {
            ++i;
            while (i < n && isDigitChar(piece[i]))
                ++i, ++digits;
        }
        // Digits on either side of the point count. Refusing zero digits also guarantees progress,
        // since a round that consumed nothing would repeat forever; "5px" ends here in its second
        // round.
        if (digits == 0)
            return std::nullopt;
        if (i < n && (piece[i] == 'e' || piece[i] == 'E')) {
            std::size_t k = i + 1;
            if (k < n && (piece[k] == '+' || piece[k] == '-'))
                ++k;
            // An "e" without digits behind it refuses the piece, so "1em" is not read as 1.
            if (k >= n || !isDigitChar(piece[k]))
                return std::nullopt;
            while (k < n && isDigitChar(piece[k]))
                ++k;
            i = k;
        }
        const auto v = parseCNumber(piece.substr(start, i - start));
        if (!v)
            return std::nullopt;
        out.push_back(*v);
    }
    return out;
}

} // namespace

std::vector<double> parseNumberList(std::string_view text)
{
    std::vector<double> out;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isListSeparator(text[i]))
            ++i;
        std::size_t start = i;
        while (i < text.size() && !isListSeparator(text[i]))
            ++i;
        if (i == start)
            continue;
        const std::string_view piece = text.substr(start, i - start);
        // The whole piece is tried first, and splitting is the fallback for glued numbers. A piece
        // that fails both is dropped: "10 auto 20-5" gives 10, 20, -5.
        if (auto v = parseCNumber(piece))
            out.push_back(*v);
        else if (auto glued = gluedNumbers(piece))
            out.insert(out.end(), glued->begin(), glued->end());
    }
    return out;
}

// Units are cut off without conversion, so "12 px" and "12pt" both give 12, while a percentage or
// another unit such as "5em" gives none. Zero and negative lengths pass; declaredSize refuses them
// itself.
std::optional<double> parsePlainLength(std::string_view text)
{
    std::string_view s = trimSpacesTabs(text);
    if (s.empty() || s.back() == '%')
        return std::nullopt;
    if (s.ends_with("px"))
        s.remove_suffix(2);
    if (s.ends_with("pt"))
        s.remove_suffix(2);
    return parseCNumber(trimSpacesTabs(s));
}

std::optional<SVGViewBox> SVGDocument::viewBox() const
{
    if (!root)
        return std::nullopt;
    const std::string* raw = root->findAttr("viewBox");
    if (!raw)
        return std::nullopt;
    std::vector<double> n = parseNumberList(*raw);
    // Stricter than SVGDimensions::parseViewBox, which returns zero or negative sizes as they are:
    // "0 0 0 50" gives none here.
    if (n.size() != 4 || !(n[2] > 0) || !(n[3] > 0))
        return std::nullopt;
    return SVGViewBox{n[0], n[1], n[2], n[3]};
}

std::optional<SVGSize> SVGDocument::declaredSize() const
{
    if (!root)
        return std::nullopt;
    const std::string* w = root->findAttr("width");
    const std::string* h = root->findAttr("height");
    // Both attributes are needed; one alone gives no size, and nothing is derived for the other.
    if (!w || !h)
        return std::nullopt;
    auto wv = parsePlainLength(*w);
    auto hv = parsePlainLength(*h);
    if (!wv || !hv || !(*wv > 0) || !(*hv > 0))
        return std::nullopt;
    return SVGSize{*wv, *hv};
}

// A view box that is absent or refused falls back to the declared size at origin 0, 0: width
// "200px" and height "100" give 0, 0, 200, 100.
std::optional<SVGViewBox> SVGDocument::resolvedViewBox() const
{
    if (auto vb = viewBox())
        return vb;
    if (auto size = declaredSize())
        return SVGViewBox{0, 0, size->width, size->height};
    return std::nullopt;
}

} // namespace norv
