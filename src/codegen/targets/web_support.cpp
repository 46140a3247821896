#include "codegen/targets/web_support.h"

#include "codegen/codegen_format.h"
#include "codegen/codegen_warnings.h"
#include "codegen/custom_properties.h"
#include "geometry/shape_walker.h"
#include "codegen/identifier.h"
#include "geometry/gradient_resolver.h"

#include <algorithm>
#include <charconv>

#include <cmath>

namespace norv::WebSupport {

const WordSet& ecmaGlobals()
{
    static const WordSet set{
        "AggregateError", "Array", "ArrayBuffer", "Atomics", "BigInt", "BigInt64Array", "BigUint64Array", "Boolean",
        "DataView", "Date", "Error", "EvalError", "FinalizationRegistry", "Float32Array", "Float64Array", "Function",
        "Int16Array", "Int32Array", "Int8Array", "Intl", "Iterator", "JSON", "Map", "Math", "Number", "Object",
        "Promise", "Proxy", "RangeError", "ReferenceError", "Reflect", "RegExp", "Set", "SharedArrayBuffer", "String",
        "Symbol", "SyntaxError", "TypeError", "URIError", "Uint16Array", "Uint32Array", "Uint8Array",
        "Uint8ClampedArray", "WeakMap", "WeakRef", "WeakSet", "globalThis"};
    return set;
}

const WordSet& objectPrototypeMembers()
{
    static const WordSet set{"__proto__",        "__defineGetter__", "__defineSetter__", "__lookupGetter__",
                             "__lookupSetter__", "constructor",      "hasOwnProperty",   "isPrototypeOf",
                             "propertyIsEnumerable", "toLocaleString", "toString",       "valueOf"};
    return set;
}

bool startsWithNoCase(std::string_view text, std::string_view lowerPrefix)
{
    if (text.size() < lowerPrefix.size())
        return false;
    for (std::size_t i = 0; i < lowerPrefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != lowerPrefix[i])
            return false;
    }
    return true;
}

bool isScriptURL(std::string_view value)
{
    std::string compact;
    for (char c : value)
        if (static_cast<unsigned char>(c) > 0x20)
            compact += c;
    return startsWithNoCase(compact, "javascript:") || startsWithNoCase(compact, "vbscript:") ||
           startsWithNoCase(compact, "data:text/html");
}

std::vector<std::string> componentIdentifiers(const std::vector<CodegenJob>& jobs, const WordSet& clashes)
{
    std::vector<std::string> names;
    names.reserve(jobs.size());
    for (const auto& job : jobs)
        names.push_back(Identifier::fitted(Identifier::deviceSafe(
            Identifier::sanitizedAll(Identifier::codePascalCase(job.basename), {&Identifier::ecmaReserved(), &clashes}))));
    return Identifier::uniquedIgnoringCase(names);
}

std::map<std::string, std::string> tokenIdentifiers(const CodegenTokenMap& tokenMap, const TokenClashes& clashes)
{
    // Distinct token names in a fixed order, so every icon of a run and every run with the
    // same tokens agrees on the identifiers.
    std::set<std::string> tokens;
    for (const auto& [colour, token] : tokenMap)
        tokens.insert(token);
    // Tokens that are identifiers already come first, so they keep their own names when a
    // converted one would coincide with them.
    std::vector<std::string> ordered;
    for (int pass = 0; pass < 2; ++pass)
        for (const auto& token : tokens)
            if (Identifier::isECMAScriptIdentifier(token) == (pass == 0))
                ordered.push_back(token);
    std::vector<std::string> ids;
    ids.reserve(ordered.size());
    for (const auto& token : ordered) {
        // Each rule is applied once, in this order, and none undoes an earlier one: the
        // camel-case form holds no "$", a name ending in "_" is no listener, and appending
        // "_" leaves a finite word set after a bounded number of steps.
        std::string id = Identifier::ecmaIdentifier(token, Identifier::ecmaReserved());
        if (clashes.dollarPrefix && id.front() == '$')
            id = Identifier::ecmaIdentifier(Identifier::codeCamelCase(id), Identifier::ecmaReserved());
        if (clashes.handlerPrefix && id.size() > 2 && id[0] == 'o' && id[1] == 'n' && id[2] >= 'A' && id[2] <= 'Z' &&
            id.back() != '_')
            id += '_';
        id = Identifier::sanitizedAll(id, {&Identifier::ecmaReserved(), &objectPrototypeMembers(), &clashes.words});
        ids.push_back(std::move(id));
    }
    // Identifiers are case-sensitive in JavaScript: exact uniqueness is enough here.
    ids = Identifier::uniqued(ids);
    std::map<std::string, std::string> out;
    for (std::size_t i = 0; i < ordered.size(); ++i)
        out.emplace(ordered[i], ids[i]);
    return out;
}

std::string jsString(std::string_view text)
{
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20 || c == 0x7f) {
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 15];
            } else if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                       (static_cast<unsigned char>(text[i + 2]) == 0xA8 ||
                        static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
                out += static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
                i += 2;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
    return out;
}

std::string markupString(std::string_view text)
{
    std::string out;
    for (const char c : jsString(text)) {
        switch (c) {
        case '<': out += "\\u003c"; break;
        case '>': out += "\\u003e"; break;
        case '&': out += "\\u0026"; break;
        case '{': out += "\\u007b"; break;
        case '}': out += "\\u007d"; break;
        default: out += c;
        }
    }
    return out;
}

std::string jsxValue(std::string_view value)
{
    // A JSX string attribute takes no escapes and decodes character references, so a value
    // with a quote, a backslash, "&", "<", ">", a brace or a control character is written as
    // an expression (braces so that no template language finds its delimiters in the file).
    bool plain = true;
    for (char c : value)
        if (c == '"' || c == '\\' || c == '&' || c == '<' || c == '>' || c == '\'' || c == '{' || c == '}' ||
            static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            plain = false;
    if (value.find("\xE2\x80\xA8") != std::string_view::npos || value.find("\xE2\x80\xA9") != std::string_view::npos)
        plain = false;
    if (plain)
        return "\"" + std::string(value) + "\"";
    return "{" + markupString(value) + "}";
}

namespace {

void appendCssIdent(std::string& out, std::string_view text)
{
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        const bool ok = c >= 0x80 || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        c == '-' || c == '_';
        out += ok ? ch : '-';
    }
}

} // namespace

std::string cssCustomProperty(std::string_view prefix, std::string_view token)
{
    std::string out;
    appendCssIdent(out, prefix);
    if (out.rfind("--", 0) != 0)
        out.insert(0, out.rfind('-', 0) == 0 ? "-" : "--");
    appendCssIdent(out, token);
    return out;
}

std::map<std::string, std::string> cssTokenNames(const CodegenTokenMap& tokenMap)
{
    std::set<std::string> tokens;
    for (const auto& [colour, token] : tokenMap)
        tokens.insert(token);
    std::vector<std::string> ordered;
    std::vector<std::string> names;
    for (int pass = 0; pass < 2; ++pass)
        for (const auto& token : tokens) {
            std::string name;
            appendCssIdent(name, token);
            if ((name == token) == (pass == 0)) {
                ordered.push_back(token);
                names.push_back(name.empty() ? std::string("_") : name);
            }
        }
    names = Identifier::uniqued(names);
    std::map<std::string, std::string> out;
    for (std::size_t i = 0; i < ordered.size(); ++i)
        out.emplace(ordered[i], names[i]);
    return out;
}

std::optional<Affine2D> gradientMatrix(const Paint& paint, const DrawableShape& shape)
{
    Affine2D m;
    if (paint.kind == Paint::Kind::linearGradient)
        m = GradientResolver::toShapeSpace(paint.linear, shape);
    else if (paint.kind == Paint::Kind::radialGradient)
        m = GradientResolver::toShapeSpace(paint.radial, shape);
    else
        return std::nullopt;
    const double scale = std::max({std::abs(m.a), std::abs(m.b), std::abs(m.c), std::abs(m.d), 1e-12});
    const double tolerance = 1e-9 * scale;
    bool exactWhenResolved = std::abs(m.a - m.d) <= tolerance && std::abs(m.b + m.c) <= tolerance;
    if (!exactWhenResolved && paint.kind == Paint::Kind::linearGradient) {
        // A linear gradient's stripes stay across its vector when the map keeps the vector
        // and its normal at right angles (an axis-aligned gradient in a stretched box).
        const auto& g = paint.linear;
        const double vx = g.x2 - g.x1, vy = g.y2 - g.y1;
        const double mvx = m.a * vx + m.c * vy, mvy = m.b * vx + m.d * vy;
        const double mnx = m.a * -vy + m.c * vx, mny = m.b * -vy + m.d * vx;
        const double dot = mvx * mnx + mvy * mny;
        const double size = std::hypot(mvx, mvy) * std::hypot(mnx, mny);
        exactWhenResolved = size > 0 && std::abs(dot) <= 1e-9 * size;
    }
    // A singular map (a box without height or width) stays in the resolved form.
    const bool singular = std::abs(m.a * m.d - m.b * m.c) <= 1e-12 * scale * scale;
    if (exactWhenResolved || singular || !std::isfinite(m.a) || !std::isfinite(m.b) || !std::isfinite(m.c) || !std::isfinite(m.d) ||
        !std::isfinite(m.e) || !std::isfinite(m.f))
        return std::nullopt;
    return m;
}

std::string matrixText(const Affine2D& m)
{
    return "matrix(" + exactNumber(m.a) + " " + exactNumber(m.b) + " " + exactNumber(m.c) + " " + exactNumber(m.d) +
           " " + exactNumber(m.e) + " " + exactNumber(m.f) + ")";
}

UserSpaceGradient userSpaceGradient(const Paint& paint, const DrawableShape& shape)
{
    // A stretched or skewed gradient keeps its own coordinates under its exact matrix.
    const auto matrix = gradientMatrix(paint, shape);
    UserSpaceGradient g;
    g.underMatrix = matrix.has_value();
    g.tagEnd = "\" gradientUnits=\"userSpaceOnUse\"" +
               (matrix ? " gradientTransform=\"" + matrixText(*matrix) + "\"" : "") + ">\n";
    if (paint.kind == Paint::Kind::linearGradient)
        g.linear = matrix ? ResolvedLinear{paint.linear.x1, paint.linear.y1, paint.linear.x2, paint.linear.y2}
                          : GradientResolver::resolveLinear(paint.linear, shape);
    else if (paint.kind == Paint::Kind::radialGradient)
        g.radial = matrix ? ResolvedRadial{paint.radial.cx, paint.radial.cy, paint.radial.r, paint.radial.fx,
                                           paint.radial.fy}
                          : GradientResolver::resolveRadial(paint.radial, shape);
    return g;
}

std::string UserSpaceGradient::written(double value) const
{
    return underMatrix ? exactNumber(value) : number(value);
}

std::string number(double value)
{
    return std::isfinite(value) ? CodegenFormat::number(value) : std::string("0");
}

std::string exactNumber(double value)
{
    if (!std::isfinite(value) || value == 0)
        return "0";
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::shared_ptr<const JobShapeWalk> walkJobShapes(const CodegenJob& job)
{
    auto walk = std::make_shared<JobShapeWalk>();
    if (!job.document || !job.document->root)
        return walk;
    try {
        // Custom properties resolved as a page resolves them: the shapes carry no CSS.
        walk->shapes = ShapeWalker::shapes(CustomProperties::resolved(*job.document));
    } catch (const ShapeWalker::WalkError& e) {
        walk->failure = e.description();
    }
    return walk;
}

std::shared_ptr<const JobShapeWalk> walkJobShapes(const CodegenJob& job, std::vector<CodegenLoss>& losses)
{
    losses.clear();
    if (!job.document || !job.document->root)
        return std::make_shared<JobShapeWalk>();
    if (CustomProperties::usesVar(*job.document->root)) {
        losses = walkedShapeLosses(*job.document);
        return walkJobShapes(job);
    }
    // Nothing to resolve: a large drawing's path data is read once, not once for each.
    auto walk = std::make_shared<JobShapeWalk>();
    try {
        ShapeWalker::WalkResult result = ShapeWalker::shapesWithWarnings(*job.document);
        walk->shapes = std::move(result.shapes);
        losses = walkedShapeLosses(*job.document, result.warnings);
    } catch (const ShapeWalker::WalkError& e) {
        walk->failure = e.description();
    }
    return walk;
}

std::shared_ptr<const JobShapeWalk> jobShapes(const CodegenJob& job)
{
    auto walk = job.shapeWalk ? job.shapeWalk : walkJobShapes(job);
    if (walk->failure)
        throw CodegenError::parseFailed(job.basename, *walk->failure);
    return walk;
}

bool drawsUnevenStroke(const std::vector<DrawableShape>& shapes)
{
    return std::any_of(shapes.begin(), shapes.end(), [](const DrawableShape& s) {
        return s.unevenStrokeScale && s.stroke.kind != Paint::Kind::none && s.strokeOpacity > 0 && s.strokeWidth > 0;
    });
}

SVGViewBox viewBoxOr24(const SVGDocument& document)
{
    if (document.root)
        if (auto box = document.resolvedViewBox(); box && std::isfinite(box->x) && std::isfinite(box->y) &&
                                                   std::isfinite(box->width) && std::isfinite(box->height))
            return *box;
    return SVGViewBox{0, 0, 24, 24};
}

const std::vector<GradientStop>* gradientStops(const Paint& paint)
{
    switch (paint.kind) {
    case Paint::Kind::linearGradient: return &paint.linear.stops;
    case Paint::Kind::radialGradient: return &paint.radial.stops;
    default: return nullptr;
    }
}

std::optional<std::string> stopToken(const GradientStop& stop, const CodegenOptions& options,
                                     const std::map<std::string, std::string>& tokenIds)
{
    if (options.colorMode != CodegenColorMode::tokenBound)
        return std::nullopt;
    const auto t = options.tokenMap.find(stop.hex);
    if (t == options.tokenMap.end())
        return std::nullopt;
    const auto id = tokenIds.find(t->second);
    return id == tokenIds.end() ? std::nullopt : std::optional<std::string>(id->second);
}

std::vector<std::pair<std::string, std::string>> usedTokens(const std::vector<DrawableShape>& shapes,
                                                            const CodegenOptions& options,
                                                            const std::map<std::string, std::string>& tokenIds)
{
    std::vector<std::pair<std::string, std::string>> tokens;
    if (options.colorMode != CodegenColorMode::tokenBound)
        return tokens;
    std::set<std::string> seen;
    const auto use = [&](const std::string& hex) {
        auto t = options.tokenMap.find(hex);
        if (t == options.tokenMap.end())
            return;
        auto id = tokenIds.find(t->second);
        if (id != tokenIds.end() && seen.insert(id->second).second)
            tokens.emplace_back(id->second, hex);
    };
    for (const auto& shape : shapes)
        for (const Paint* paint : {&shape.fill, &shape.stroke}) {
            if (paint->kind == Paint::Kind::hex)
                use(paint->hex);
            else if (const auto* stops = gradientStops(*paint))
                for (const GradientStop& stop : *stops)
                    use(stop.hex);
        }
    return tokens;
}

namespace {

// The property as the element sets it itself: attribute, else its style attribute.
bool setsOwn(const SVGElement& e, std::string_view property)
{
    if (e.findAttr(property))
        return true;
    if (const std::string* style = e.findAttr("style"))
        for (const StyleDeclaration& d : styleDeclarations(*style))
            if (d.hasColon && unicodeLower(d.property) == property)
                return true;
    return false;
}

// The ids a paint (fill, stroke, in attribute or style) or a template link names.
void collectReferences(const SVGElement& e, std::set<std::string>& into)
{
    for (const char* name : {"fill", "stroke"})
        if (const std::string* v = e.findAttr(name))
            if (auto id = referencedFragment(*v); !id.empty())
                into.insert(std::move(id));
    if (const std::string* style = e.findAttr("style"))
        for (const StyleDeclaration& d : styleDeclarations(*style))
            if (auto id = referencedFragment(d.value); !id.empty())
                into.insert(std::move(id));
    for (const char* name : {"href", "xlink:href"})
        if (const std::string* v = e.findAttr(name); v && v->size() > 1 && v->front() == '#')
            into.insert(v->substr(1));
}

bool isGradient(const SVGElement& e) { return e.name == "linearGradient" || e.name == "radialGradient"; }

// Elements that paint with the fill they inherit when they set none.
bool isFilledByInheritance(std::string_view name)
{
    return name == "path" || name == "rect" || name == "circle" || name == "ellipse" || name == "line" ||
           name == "polyline" || name == "polygon" || name == "text" || name == "use";
}

} // namespace

std::set<const SVGElement*> coverageElements(const SVGElement& root, CodegenColorMode mode)
{
    std::set<const SVGElement*> coverage;
    if (mode == CodegenColorMode::tokenBound)
        return coverage;
    std::map<std::string, const SVGElement*> gradients;
    std::set<std::string> fromMasks, fromPaint;
    // Depth-first with the mask each element lies in, if any.
    std::vector<std::pair<const SVGElement*, bool>> stack{{&root, false}};
    while (!stack.empty()) {
        const auto [e, inMask] = stack.back();
        stack.pop_back();
        const bool masked = inMask || e->name == "mask";
        if (masked)
            coverage.insert(e);
        if (isGradient(*e))
            if (const std::string* id = e->findAttr("id"))
                gradients.emplace(*id, e);
        // A gradient's own template link counts where the gradient is used, below.
        if (!isGradient(*e))
            collectReferences(*e, masked ? fromMasks : fromPaint);
        for (auto it = e->children.rbegin(); it != e->children.rend(); ++it)
            if (const SVGElement* child = it->asElement())
                stack.push_back({child, masked});
    }
    // Templates follow the gradients that name them, to a fixed point.
    for (bool grew = true; grew;) {
        grew = false;
        for (auto* set : {&fromMasks, &fromPaint})
            for (const auto& id : std::set<std::string>(*set))
                if (auto it = gradients.find(id); it != gradients.end()) {
                    std::set<std::string> templates;
                    collectReferences(*it->second, templates);
                    for (const auto& t : templates)
                        grew = set->insert(t).second || grew;
                }
    }
    for (const auto& [id, gradient] : gradients)
        if (fromMasks.count(id) && !fromPaint.count(id)) {
            coverage.insert(gradient);
            for (const auto& child : gradient->children)
                if (const SVGElement* stop = child.asElement())
                    coverage.insert(stop);
        }
    return coverage;
}

void writeImplicitBlack(SVGDocument& document, const CodegenOptions& options)
{
    if (!document.root)
        return;
    const bool binds = options.colorMode == CodegenColorMode::singleTint ||
                       (options.colorMode == CodegenColorMode::tokenBound && options.tokenMap.count("#000000"));
    if (!binds)
        return;
    const auto coverage = coverageElements(*document.root, options.colorMode);
    // Masks keep their own black unless their colours bind as paint does (token-bound mode).
    const bool masksBind = options.colorMode == CodegenColorMode::tokenBound;
    const std::string black = "#000000";
    // The root's fill only where something drawn would take it: a shape, text or use with
    // no fill of its own or from a group on the way.
    const auto inheritsRootFill = [&] {
        std::vector<std::pair<const SVGElement*, bool>> stack{{document.root.get(), false}};
        while (!stack.empty()) {
            const auto [e, filled] = stack.back();
            stack.pop_back();
            const bool own = filled || (e != document.root.get() && setsOwn(*e, "fill"));
            if (!own && isFilledByInheritance(e->name))
                return true;
            // A mask keeps a black of its own; a clip path's fill shows nowhere.
            if ((e->name == "mask" && !masksBind) || e->name == "clipPath")
                continue;
            for (const auto& child : e->children)
                if (const SVGElement* c = child.asElement())
                    stack.push_back({c, own});
        }
        return false;
    };
    const bool rootFill = !setsOwn(*document.root, "fill") && inheritsRootFill();
    // Elements with whether something between them and the root sets a fill.
    std::vector<std::pair<SVGElement*, bool>> stack;
    for (auto it = document.root->children.rbegin(); it != document.root->children.rend(); ++it)
        if (SVGElement* child = it->asElement())
            stack.push_back({child, false});
    while (!stack.empty()) {
        auto [e, fillBetween] = stack.back();
        stack.pop_back();
        if (e->name == "stop" && !coverage.count(e) && !setsOwn(*e, "stop-color"))
            e->setAttr("stop-color", black);
        const bool ownFill = setsOwn(*e, "fill");
        if (e->name == "mask" && !masksBind && rootFill && !fillBetween && !ownFill)
            e->setAttr("fill", black);
        for (auto it = e->children.rbegin(); it != e->children.rend(); ++it)
            if (SVGElement* child = it->asElement())
                stack.push_back({child, fillBetween || ownFill});
    }
    if (rootFill)
        document.root->setAttr("fill", black);
}

std::vector<CodegenOutput> componentFiles(const std::vector<CodegenJob>& jobs, const std::vector<std::string>& ids,
                                          const CodegenOptions& options, CodegenTargetKind target,
                                          std::vector<CodegenWarning>& warnings, std::string_view folder,
                                          std::string_view extension,
                                          const std::function<std::string(std::size_t job, std::vector<CodegenLoss>* lost)>& file,
                                          const std::function<std::string(const std::string& id)>& exportLine)
{
    std::vector<CodegenOutput> outputs;
    outputs.reserve(jobs.size() + 1);
    std::string barrel = "// @generated by Norv \xE2\x80\x94 do not edit";
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        std::vector<CodegenLoss> lost;
        outputs.push_back({std::string(folder) + "/" + ids[i] + std::string(extension), file(i, &lost), true});
        appendRemovals(warnings, target, jobs[i].basename, lost);
        barrel += "\n" + exportLine(ids[i]);
    }
    if (options.emitBarrel && !jobs.empty())
        outputs.push_back({std::string(folder) + "/index.ts", std::move(barrel), true});
    return outputs;
}

} // namespace norv::WebSupport
