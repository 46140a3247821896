/*
 * Finds the colours a document paints and rewrites text by offsets. Both ways in, the streamed
 * text and the parsed tree, pass elements through one namespace tracker and hand what counts as
 * SVG or as a sheet to the same note functions, so they apply the same rules. Places come first
 * with a condition that may depend on the whole document; a Reach gathered over all elements and
 * sheets then settles it through holds. The tracker is the shared state: its doctype is set before
 * the first element, and enter and leave must pair up, also for elements that are not SVG.
 */
#include "document/paint_places.h"

#include "document/svg_parser.h"

#include <algorithm>

namespace norv::PaintPlaces {

namespace {

constexpr std::string_view kSVG = "http://www.w3.org/2000/svg";
constexpr std::string_view kXHTML = "http://www.w3.org/1999/xhtml";

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Blanks around the word and ASCII case are ignored, so " CurrentColor " matches, while
// "currentColor 50%" does not. The size check comes before the loop and keeps value[i] in range.
bool isCurrentColor(std::string_view value)
{
    while (!value.empty() && isBlank(value.front()))
        value.remove_prefix(1);
    while (!value.empty() && isBlank(value.back()))
        value.remove_suffix(1);
    constexpr std::string_view word = "currentcolor";
    if (value.size() != word.size())
        return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        char c = value[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != word[i])
            return false;
    }
    return true;
}

bool isFlood(std::string_view localName)
{
    return localName == "feFlood" || localName == "feDropShadow";
}

bool isLighting(std::string_view localName)
{
    return localName == "feDiffuseLighting" || localName == "feSpecularLighting";
}

// The sheet of a style element in a tree: its text and CDATA children joined.
std::string sheetOf(const SVGElement& style)
{
    // Only direct children are joined, as in the streaming reader: text inside an element nested
    // in the style element is left out.
    std::string sheet;
    for (const SVGNode& child : style.children)
        if (child.kind == SVGNode::Kind::text || child.kind == SVGNode::Kind::cdata)
            sheet += child.text;
    return sheet;
}

} // namespace

// For "url(#g) #555761" the bracket closes at 6, the blank at 7 is skipped, and the view [8, 15)
// is "#555761". A value that does not start with url( comes back whole, its outer blanks included.
std::string_view colorPart(std::string_view value)
{
    std::size_t i = 0;
    while (i < value.size() && isBlank(value[i]))
        ++i;
    // Fewer than four characters after the blanks cannot spell "url(", as with "red".
    if (value.size() - i < 4)
        return value;
    std::string head(value.substr(i, 4));
    for (char& c : head)
        c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (head != "url(")
        return value;
    // The reference ends at its ")", a quoted one at the ")" after its closing quote.
    std::size_t j = i + 4;
    while (j < value.size() && isBlank(value[j]))
        ++j;
    // A quoted reference may hold a ")" of its own, so the search for the closing one starts after
    // the second quote: url("a)b") red gives "red".
    if (j < value.size() && (value[j] == '"' || value[j] == '\'')) {
        const std::size_t quote = value.find(value[j], j + 1);
        // An unclosed quote leaves no fallback. The empty view still points at the end of `value`,
        // not at null, so it remains a view into the caller's text.
        if (quote == std::string_view::npos)
            return value.substr(value.size());
        j = quote + 1;
    }
    const std::size_t close = value.find(')', j);
    if (close == std::string_view::npos)
        return value.substr(value.size());
    std::size_t begin = close + 1, end = value.size();
    while (begin < end && isBlank(value[begin]))
        ++begin;
    while (end > begin && isBlank(value[end - 1]))
        --end;
    return value.substr(begin, end - begin);
}

// Also serves as the test for whether a property is a paint property at all. The comparison is
// exact, so callers must pass lower-case names.
std::optional<Role> roleOf(std::string_view property)
{
    if (property == "fill")
        return Role::fill;
    if (property == "stroke")
        return Role::stroke;
    if (property == "stop-color")
        return Role::stop;
    if (property == "flood-color" || property == "lighting-color" || property == "color")
        return Role::other;
    return std::nullopt;
}

// The element is known here, so flood-color and lighting-color are settled at once. Only color is
// left to depend on the rest of the document.
Condition onElement(std::string_view property, std::string_view localName)
{
    if (property == "flood-color")
        return isFlood(localName) ? Condition::always : Condition::never;
    if (property == "lighting-color")
        return isLighting(localName) ? Condition::always : Condition::never;
    if (property == "color")
        return Condition::currentColor;
    return roleOf(property) ? Condition::always : Condition::never;
}

// No selector is looked at, so what a rule matches is unknown: flood-color and lighting-color wait
// for the document's Reach instead of being settled by element as in onElement.
Condition inSheet(std::string_view property)
{
    if (property == "flood-color")
        return Condition::floods;
    if (property == "lighting-color")
        return Condition::lights;
    if (property == "color")
        return Condition::currentColor;
    return roleOf(property) ? Condition::always : Condition::never;
}

// The answer is final only once the Reach covers the whole document, since a later element or
// sheet can still turn a flag on.
bool holds(Condition condition, const Reach& reach)
{
    switch (condition) {
    case Condition::never: return false;
    case Condition::always: return true;
    case Condition::currentColor: return reach.currentColor;
    case Condition::floods: return reach.floods;
    case Condition::lights: return reach.lights;
    }
    return false;
}

// An attribute and a style declaration of the same property are separate places: fill="red"
// style="fill:blue" gives two visits.
void forEachPlace(std::string_view localName, const std::vector<SVGAttribute>& attributes,
                  const std::function<void(const Place&)>& visit)
{
    for (std::size_t i = 0; i < attributes.size(); ++i) {
        const SVGAttribute& a = attributes[i];
        if (a.name == "style") {
            const std::string_view style = a.value;
            const auto all = CSSReader::declarations(style);
            for (const CSSReader::Declaration& d : CSSReader::effective(style, all)) {
                std::string property = CSSReader::propertyName(style, d);
                if (!roleOf(property))
                    continue;
                Place place;
                place.attribute = i;
                // The declaration's offsets count from the start of this style attribute's value,
                // not of the document.
                place.declaration = d;
                place.value = colorPart(style.substr(d.valueBegin, d.valueEnd - d.valueBegin));
                place.condition = onElement(property, localName);
                // The condition is taken before the name is moved into the place on the next line;
                // after the move `property` can no longer be relied on.
                place.property = std::move(property);
                visit(place);
            }
        } else if (roleOf(a.name)) {
            Place place;
            place.attribute = i;
            place.property = a.name;
            place.value = colorPart(a.value);
            place.condition = onElement(a.name, localName);
            visit(place);
        }
    }
}

// Overridden declarations are dropped within one rule only, so two rules that both set fill give
// two places.
void forEachSheetPlace(std::string_view sheet, const std::function<void(const SheetPlace&)>& visit)
{
    for (const CSSReader::Rule& rule : CSSReader::rules(sheet)) {
        for (const CSSReader::Declaration& d : CSSReader::effective(sheet, rule.declarations)) {
            std::string property = CSSReader::propertyName(sheet, d);
            if (!roleOf(property))
                continue;
            SheetPlace place;
            place.declaration = d;
            place.value = colorPart(sheet.substr(d.valueBegin, d.valueEnd - d.valueBegin));
            place.condition = inSheet(property);
            place.property = std::move(property);
            visit(place);
        }
    }
}

// Expects the colour part of a value, so a fallback as in "url(#g) currentColor" counts too. color
// itself is left out: it supplies what currentColor stands for and does not use it.
void notePlace(Reach& reach, std::string_view property, std::string_view value)
{
    if (property != "color" && roleOf(property) && isCurrentColor(value))
        reach.currentColor = true;
}

// Flags are only ever turned on, so elements and sheets can be noted in any order with the same
// result.
void noteKind(Reach& reach, std::string_view localName)
{
    reach.floods = reach.floods || isFlood(localName);
    reach.lights = reach.lights || isLighting(localName);
}

void noteElement(Reach& reach, std::string_view localName, const std::vector<SVGAttribute>& attributes)
{
    // Must come before the early return: floods and lights still have to be gathered after
    // currentColor is known. The places below can change nothing but currentColor, so the style
    // parsing is skipped once it is set.
    noteKind(reach, localName);
    if (reach.currentColor)
        return;
    forEachPlace(localName, attributes, [&](const Place& place) { notePlace(reach, place.property, place.value); });
}

void noteSheet(Reach& reach, std::string_view sheet)
{
    if (reach.currentColor)
        return;
    forEachSheetPlace(sheet, [&](const SheetPlace& place) { notePlace(reach, place.property, place.value); });
}

std::string_view localName(std::string_view qualifiedName)
{
    const std::size_t colon = qualifiedName.find(':');
    return colon == std::string_view::npos ? qualifiedName : qualifiedName.substr(colon + 1);
}

// Searches from the newest binding back, so an inner declaration hides an outer one, and xmlns=""
// gives an empty uri again. An unbound prefix gets a non-empty marker because callers take an
// empty uri as "no namespace" and would accept the element as SVG.
std::string Namespaces::uriOf(std::string_view prefix) const
{
    for (auto it = bindings_.rbegin(); it != bindings_.rend(); ++it)
        if (it->first == prefix)
            return it->second;
    // "xml" is bound by definition; other unbound prefixes name no namespace at all.
    return prefix.empty() ? std::string() : std::string("\x01unbound");
}

void Namespaces::setDoctype(std::string_view doctype)
{
    // The cached defaults were read from the previous doctype and would be wrong for a new one. An
    // empty doctype_ lets enter skip the lookup of defaults altogether.
    defaults_.clear();
    doctype_.clear();
    if (doctypeDeclaresAttributes(doctype))
        doctype_ = doctype;
}

// The default namespace is stored under the empty prefix, which is what enter and isSheet ask for
// when a name has no colon.
void Namespaces::bind(const SVGAttribute& a)
{
    if (a.name == "xmlns")
        bindings_.emplace_back(std::string(), a.value);
    else if (a.name.starts_with("xmlns:"))
        bindings_.emplace_back(a.name.substr(6), a.value);
}

bool Namespaces::enter(std::string_view qualifiedName, const std::vector<SVGAttribute>& attributes)
{
    // Marked before anything is bound, so leave drops the doctype's defaults and the element's own
    // declarations together.
    marks_.push_back(bindings_.size());
    if (!doctype_.empty()) {
        // Declared defaults first: what the start tag writes binds over them.
        auto it = std::find_if(defaults_.begin(), defaults_.end(), [&](const auto& d) { return d.first == qualifiedName; });
        if (it == defaults_.end()) {
            std::vector<SVGAttribute> declared;
            for (SVGAttribute& a : doctypeDefaults(doctype_, qualifiedName))
                if (a.name == "xmlns" || a.name.starts_with("xmlns:"))
                    declared.push_back(std::move(a));
            // Cached even when nothing was declared, so the doctype is read once for each element
            // name. Adding may move the vector's storage, hence the iterator is taken anew.
            defaults_.emplace_back(std::string(qualifiedName), std::move(declared));
            it = std::prev(defaults_.end());
        }
        for (const SVGAttribute& a : it->second)
            bind(a);
    }
    // Bound before the element's own prefix is resolved, because a tag such as svg:svg may declare
    // the very prefix it uses.
    for (const SVGAttribute& a : attributes)
        bind(a);
    const std::size_t colon = qualifiedName.find(':');
    const std::string uri = uriOf(colon == std::string_view::npos ? std::string_view() : qualifiedName.substr(0, colon));
    return uri.empty() || uri == kSVG;
}

// Resolves the prefix against the bindings in force, so call it after enter for this element and
// before any child enters. An XHTML style element passes here although enter returns false for it.
bool Namespaces::isSheet(std::string_view qualifiedName, const std::vector<SVGAttribute>& attributes) const
{
    if (localName(qualifiedName) != "style")
        return false;
    const std::size_t colon = qualifiedName.find(':');
    const std::string uri = uriOf(colon == std::string_view::npos ? std::string_view() : qualifiedName.substr(0, colon));
    if (!(uri.empty() || uri == kSVG || uri == kXHTML))
        return false;
    for (const SVGAttribute& a : attributes) {
        if (a.name != "type")
            continue;
        // Blanks are dropped and case folded, so " Text/CSS " passes, as does an empty type;
        // "text/css; charset=utf-8" does not.
        std::string type;
        for (char c : a.value)
            if (!isBlank(c))
                type += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        return type.empty() || type == "text/css";
    }
    return true;
}

void Namespaces::leave()
{
    if (marks_.empty())
        return;
    // Cuts the bindings back to their number before the element opened, which brings hidden outer
    // ones back into effect.
    bindings_.resize(marks_.back());
    marks_.pop_back();
}

namespace {

// Hands a streamed document's SVG elements and CSS sheets to two callbacks.
class DocumentReader final : public SVGParseSink {
public:
    DocumentReader(const std::function<void(std::string_view, const std::vector<SVGAttribute>&)>& element,
                   const std::function<void(std::string_view)>& sheet)
        : element_(element), sheet_(sheet)
    {
    }

    void prologue(const std::optional<std::string>&, const std::optional<std::string>& doctype) override
    {
        if (doctype)
            namespaces_.setDoctype(*doctype);
    }

    void startElement(std::string_view name, std::vector<SVGAttribute>& attributes) override
    {
        const bool svg = namespaces_.enter(name, attributes);
        if (svg)
            element_(localName(name), attributes);
        // Pushed for each element, SVG or not, so that endElement always pops its own entry and
        // text inside a nested element is not taken for the sheet's.
        sheets_.push_back({namespaces_.isSheet(name, attributes), {}});
    }

    void endElement() override
    {
        // Relies on each end following its start, since back() needs an entry. The sheet goes out
        // here because only now is its text complete.
        if (sheets_.back().isSheet)
            sheet_(sheets_.back().text);
        sheets_.pop_back();
        namespaces_.leave();
    }

    void text(std::string_view text) override { appendSheet(text); }
    void cdata(std::string_view text) override { appendSheet(text); }
    void comment(std::string_view) override {}
    void processingInstruction(std::string_view, std::string_view) override {}

private:
    struct Open {
        bool isSheet = false;
        std::string text;
    };

    // A sheet is the text of the style element's own children: text always belongs to the
    // innermost open element.
    void appendSheet(std::string_view text)
    {
        // Text can arrive in several runs and is appended in order. With no element open there is
        // nothing to add it to.
        if (!sheets_.empty() && sheets_.back().isSheet)
            sheets_.back().text += text;
    }

    // References, not copies: both callbacks must outlive the reader, as they do in readDocument,
    // where it is a local.
    const std::function<void(std::string_view, const std::vector<SVGAttribute>&)>& element_;
    const std::function<void(std::string_view)>& sheet_;
    Namespaces namespaces_;
    std::vector<Open> sheets_;
};

} // namespace

bool readDocument(std::string_view svg,
                  const std::function<void(std::string_view localName, const std::vector<SVGAttribute>&)>& element,
                  const std::function<void(std::string_view sheet)>& sheet)
{
    DocumentReader reader(element, sheet);
    // Only parse errors become false; anything else, such as an exception from a callback, passes
    // through to the caller.
    try {
        SVGParser().stream(svg, reader);
    } catch (const SVGParseError&) {
        return false;
    }
    return true;
}

Reach reachOf(std::string_view svg)
{
    Reach reach;
    // The result is ignored on purpose: text with a fault yields the reach of the part read before
    // it.
    readDocument(
        svg, [&](std::string_view local, const std::vector<SVGAttribute>& attributes) { noteElement(reach, local, attributes); },
        [&](std::string_view sheet) { noteSheet(reach, sheet); });
    return reach;
}

Reach reachOf(const SVGDocument& document)
{
    Reach reach;
    if (!document.root)
        return reach;
    Namespaces namespaces;
    if (document.doctype)
        namespaces.setDoctype(*document.doctype);
    // Pre-order with an explicit stack; a null entry closes the element above it.
    std::vector<const SVGElement*> stack{document.root.get()};
    // The explicit stack keeps deep nesting off the call stack.
    while (!stack.empty()) {
        const SVGElement* e = stack.back();
        stack.pop_back();
        if (!e) {
            namespaces.leave();
            continue;
        }
        if (namespaces.enter(e->name, e->attributes))
            noteElement(reach, localName(e->name), e->attributes);
        if (namespaces.isSheet(e->name, e->attributes))
            noteSheet(reach, sheetOf(*e));
        // The null goes below the children, so leave runs after the last of them. They are pushed
        // in reverse to pop in document order: for children a and b the stack holds null, b, a.
        stack.push_back(nullptr);
        for (auto it = e->children.rbegin(); it != e->children.rend(); ++it)
            if (const SVGElement* child = it->asElement())
                stack.push_back(child);
    }
    return reach;
}

// `at` is the first character not yet copied. Replacing [5, 8) of "fill:red" with "blue" copies
// "fill:", adds "blue" and ends with at = 8. Unsorted or overlapping edits would make edit.begin -
// at wrap around.
std::string applyEdits(std::string_view text, const std::vector<Edit>& edits)
{
    std::string out;
    out.reserve(text.size() + 16 * edits.size());
    std::size_t at = 0;
    for (const Edit& edit : edits) {
        out.append(text.substr(at, edit.begin - at));
        out += edit.text;
        at = edit.end;
    }
    out.append(text.substr(at));
    return out;
}

// Edits use offsets into the joined text. For pieces "ab" and "cd" with [1, 3) replaced by "X",
// the first becomes "aX" and the second, which loses its "c", becomes "d". The result has one
// entry per piece, even if it ends up empty.
std::vector<std::string> applyEditsAcross(const std::vector<std::string_view>& pieces, const std::vector<Edit>& edits)
{
    std::vector<std::string> out;
    out.reserve(pieces.size());
    std::size_t start = 0; // of the piece in the joined text
    for (std::string_view piece : pieces) {
        const std::size_t end = start + piece.size();
        std::string text;
        std::size_t at = start;
        for (const Edit& edit : edits) {
            if (edit.end <= start || edit.begin >= end)
                continue; // not in this piece (edits replace something: none is empty)
            const std::size_t from = std::max(edit.begin, start);
            text.append(piece.substr(at - start, from - at));
            // An edit that began in an earlier piece has already left its text there; here it only
            // removes.
            if (edit.begin >= start)
                text += edit.text;
            // Clamped to this piece; the next one handles the rest of the edit.
            at = std::min(edit.end, end);
        }
        if (at < end)
            text.append(piece.substr(at - start));
        out.push_back(std::move(text));
        start = end;
    }
    return out;
}

} // namespace norv::PaintPlaces
