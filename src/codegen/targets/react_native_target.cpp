// Target reactNative: one component per icon drawing the shape walker's flattened shapes
// with react-native-svg's Svg, Path and gradient components.
#include "codegen/targets/react_native_target.h"

#include "codegen/codegen_format.h"
#include "codegen/id_prefix.h"
#include "geometry/gradient_resolver.h"
#include "geometry/path_data.h"
#include "codegen/targets/accessibility.h"
#include "codegen/targets/native_support.h"
#include "codegen/targets/shape_attributes.h"
#include "codegen/targets/web_support.h"

#include <algorithm>
#include <set>

namespace norv {

namespace {

using WebSupport::number;

// The names a component file imports: an icon may not take one of them.
const WebSupport::WordSet& importedNames()
{
    static const WebSupport::WordSet set{"React", "Svg", "Path", "Defs", "Stop", "LinearGradient", "RadialGradient"};
    return set;
}

// react-native-svg's gradients type their children as an array: one child alone does not
// check, so a single stop is written twice (the same colour at the same offset draws the same).
std::string stopLines(const std::vector<GradientStop>& given, const CodegenOptions& options,
                      const std::map<std::string, std::string>& tokenIds)
{
    std::vector<GradientStop> stops = given;
    if (stops.size() == 1)
        stops.push_back(stops.front());
    std::string out;
    for (std::size_t i = 0; i < stops.size(); ++i) {
        if (i)
            out += '\n';
        const auto token = WebSupport::stopToken(stops[i], options, tokenIds);
        out += "        <Stop offset=\"" + number(stops[i].offset) + "\" stopColor=" +
               (token ? "{" + *token + "}" : "\"" + stops[i].hex + "\"");
        if (stops[i].opacity < 1)
            out += " stopOpacity=\"" + number(stops[i].opacity) + "\"";
        out += "/>";
    }
    return out;
}

// The roles React Native's accessibility takes.
const WebSupport::WordSet& nativeRoles()
{
    static const WebSupport::WordSet set{
        "alert", "alertdialog", "application", "article", "banner", "button", "cell", "checkbox", "columnheader",
        "combobox", "complementary", "contentinfo", "definition", "dialog", "directory", "document", "feed",
        "figure", "form", "grid", "group", "heading", "img", "link", "list", "listitem", "log", "main", "marquee",
        "math", "menu", "menubar", "menuitem", "meter", "navigation", "none", "note", "option", "presentation",
        "progressbar", "radio", "radiogroup", "region", "row", "rowgroup", "rowheader", "scrollbar", "searchbox",
        "separator", "slider", "spinbutton", "status", "summary", "switch", "tab", "table", "tablist", "tabpanel",
        "term", "timer", "toolbar", "tooltip", "tree", "treegrid", "treeitem"};
    return set;
}

// The root's accessibility as props of Svg: a role React Native knows (the first of a
// list of fallbacks), the accessible name (aria-label, else the title and desc that
// aria-labelledby names, else the first title) and aria-hidden. The rest (descriptions,
// data-*, other aria-*) has no place in a native view and is named as lost.
std::string rootAccessibility(const WebSupport::IconAccessibility& a, std::vector<CodegenLoss>* losses)
{
    const auto lose = [&](const std::string& what) {
        if (losses)
            WebSupport::addLoss(*losses, what, CodegenLoss::Reason::unsupported);
    };
    std::string role, label, hidden;
    std::vector<bool> used(a.texts.size(), false);
    std::string labelledBy;
    for (const auto& attribute : a.root) {
        const std::string& name = attribute.name;
        if (name == "role") {
            for (const auto& candidate : WebSupport::idList(attribute.value))
                if (role.empty() && nativeRoles().count(candidate))
                    role = candidate;
            if (role.empty())
                lose(name);
        } else if (name == "aria-label" && label.empty() &&
                   attribute.value.find_first_not_of(" \t\r\n") != std::string::npos) {
            label = attribute.value;
        } else if (name == "aria-labelledby") {
            labelledBy = attribute.value;
        } else if (name == "aria-hidden" && (attribute.value == "true" || attribute.value == "false")) {
            hidden = attribute.value;
        } else {
            lose(name);
        }
    }
    if (label.empty() && !labelledBy.empty())
        for (const auto& id : WebSupport::idList(labelledBy))
            if (const int index = a.textWithId(id); index >= 0) {
                label += (label.empty() ? "" : " ") + a.texts[static_cast<std::size_t>(index)].text;
                used[static_cast<std::size_t>(index)] = true;
            }
    if (!labelledBy.empty() && std::find(used.begin(), used.end(), true) == used.end())
        lose("aria-labelledby");
    if (label.empty())
        for (std::size_t i = 0; i < a.texts.size() && label.empty(); ++i)
            if (a.texts[i].element == "title") {
                label = a.texts[i].text;
                used[i] = true;
            }
    for (std::size_t i = 0; i < a.texts.size(); ++i)
        if (!used[i])
            lose(a.texts[i].element);

    std::string props;
    if (!role.empty())
        props += " role=\"" + role + "\"";
    if (!label.empty())
        props += " aria-label=" + WebSupport::jsxValue(label);
    if (!hidden.empty())
        props += " aria-hidden={" + hidden + "}";
    // A view is an element of its own for screen readers only when it says so.
    if ((!role.empty() || !label.empty()) && hidden != "true")
        props += " accessible";
    return props;
}

} // namespace

std::optional<ReactNativeTarget::GradientSlot>
ReactNativeTarget::makeGradientSlot(const Paint& paint, const DrawableShape& shape, const std::string& id,
                                    const CodegenOptions& options, const std::map<std::string, std::string>& tokenIds)
{
    const auto userSpace = WebSupport::userSpaceGradient(paint, shape);
    const auto n = [&](double v) { return userSpace.written(v); };
    const std::string& units = userSpace.tagEnd;
    if (paint.kind == Paint::Kind::linearGradient) {
        const ResolvedLinear& g = userSpace.linear;
        return GradientSlot{id,
                            "      <LinearGradient id={uid + \"-" + id + "\"} x1=\"" + n(g.x1) + "\" y1=\"" + n(g.y1) +
                                "\" x2=\"" + n(g.x2) + "\" y2=\"" + n(g.y2) + units +
                                stopLines(paint.linear.stops, options, tokenIds) + "\n      </LinearGradient>",
                            std::string("LinearGradient")};
    }
    if (paint.kind == Paint::Kind::radialGradient) {
        const ResolvedRadial& g = userSpace.radial;
        return GradientSlot{id,
                            "      <RadialGradient id={uid + \"-" + id + "\"} cx=\"" + n(g.cx) + "\" cy=\"" + n(g.cy) +
                                "\" rx=\"" + n(g.r) + "\" ry=\"" + n(g.r) + "\" fx=\"" + n(g.fx) +
                                "\" fy=\"" + n(g.fy) + units + stopLines(paint.radial.stops, options, tokenIds) +
                                "\n      </RadialGradient>",
                            std::string("RadialGradient")};
    }
    return std::nullopt;
}

std::optional<std::string> ReactNativeTarget::paintExpr(const Paint& paint, const CodegenOptions& options,
                                                        const std::map<std::string, std::string>& tokenIds)
{
    // The tint stands for the current colour too: it defaults to it.
    if (options.colorMode == CodegenColorMode::singleTint &&
        (paint.kind == Paint::Kind::hex || paint.kind == Paint::Kind::currentColor))
        return std::string("{tint}");
    if (paint.kind == Paint::Kind::currentColor)
        return std::string("\"currentColor\"");
    if (paint.kind != Paint::Kind::hex)
        return std::nullopt;
    if (options.colorMode == CodegenColorMode::tokenBound)
        if (auto t = options.tokenMap.find(paint.hex); t != options.tokenMap.end())
            if (auto id = tokenIds.find(t->second); id != tokenIds.end())
                return "{" + id->second + "}";
    return "\"" + paint.hex + "\"";
}

std::map<std::string, std::string> ReactNativeTarget::tokenIdentifiers(const CodegenOptions& options)
{
    static const WebSupport::TokenClashes clashes = [] {
        WebSupport::TokenClashes c{importedNames(), false, false};
        c.words.insert({"size", "tint", "uid", "idPrefix", "autoId", "idPart", "accessible"});
        return c;
    }();
    return WebSupport::tokenIdentifiers(options.tokenMap, clashes);
}

std::string ReactNativeTarget::emitIcon(const CodegenJob& job, const std::string& identifier,
                                        const CodegenOptions& options,
                                        const std::map<std::string, std::string>& tokenIds,
                                        std::vector<CodegenLoss>* losses, bool* unevenStroke)
{
    const std::string& N = identifier;
    const auto walk = WebSupport::jobShapes(job);
    // A turned rectangle's dashes as geometry: its renderer would dash it as no rectangle.
    const auto split = NativeSupport::withTurnedRectanglesDashed(walk->shapes);
    const std::vector<DrawableShape>& shapes = split ? *split : walk->shapes;
    if (unevenStroke)
        *unevenStroke = WebSupport::drawsUnevenStroke(shapes);
    const SVGViewBox box = job.document ? WebSupport::viewBoxOr24(*job.document) : SVGViewBox{0, 0, 24, 24};

    struct Slots {
        std::optional<GradientSlot> fill, stroke;
    };
    std::vector<Slots> slots(shapes.size());
    bool anySlot = false, linear = false, radial = false;
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        slots[i].fill = makeGradientSlot(shapes[i].fill, shapes[i], "g" + std::to_string(i) + "Fill", options, tokenIds);
        slots[i].stroke = makeGradientSlot(shapes[i].stroke, shapes[i], "g" + std::to_string(i) + "Stroke", options,
                                          tokenIds);
        for (const auto* s : {&slots[i].fill, &slots[i].stroke})
            if (*s) {
                anySlot = true;
                linear = linear || s->value().importExtra == "LinearGradient";
                radial = radial || s->value().importExtra == "RadialGradient";
            }
    }

    const std::vector<std::pair<std::string, std::string>> tokens =
        WebSupport::usedTokens(shapes, options, tokenIds);

    std::string imports = "Path";
    if (anySlot)
        imports += ", Defs, Stop";
    if (linear)
        imports += ", LinearGradient";
    if (radial)
        imports += ", RadialGradient";

    std::string text = "// @generated by Norv \xE2\x80\x94 do not edit\n";
    text += "import * as React from \"react\";\n";
    text += "import Svg, { " + imports + " } from \"react-native-svg\";\n\n";
    text += "export interface " + N + "Props {\n";
    if (options.colorMode == CodegenColorMode::singleTint)
        text += "  tint?: string;\n";
    else
        for (const auto& [id, hex] : tokens)
            text += "  " + id + "?: string;\n";
    // Every component takes idPrefix, so one call serves any icon; only those with ids read it.
    text += "  size?: number | string;\n  idPrefix?: string;\n}\n\n";

    const std::string idPrefix = anySlot ? ", idPrefix" : "";
    std::string pattern;
    if (options.colorMode == CodegenColorMode::singleTint) {
        pattern = "{ tint = \"currentColor\", size = 24" + idPrefix + " }";
    } else if (!tokens.empty()) {
        pattern = "{ ";
        for (std::size_t i = 0; i < tokens.size(); ++i)
            pattern += (i ? ", " : "") + tokens[i].first + " = \"" + tokens[i].second + "\"";
        pattern += ", size = 24" + idPrefix + " }";
    } else {
        pattern = "{ size = 24" + idPrefix + " }";
    }
    text += "export const " + N + ": React.FC<" + N + "Props> = (" + pattern + ") => ";
    // Gradient ids are global where the icon is drawn (on the web, one page): each instance
    // prefixes them with its own useId(), which is unique within one React root only, or
    // with idPrefix where several roots share a page.
    if (anySlot)
        text += "{\n  const autoId = React.useId();\n" + IdPrefix::tsDeclarations("  ") + "  return (\n";
    else
        text += "(\n";
    const WebSupport::IconAccessibility accessibility = WebSupport::iconAccessibility(job);
    if (losses)
        for (const auto* list : {&accessibility.removed, &accessibility.inner})
            for (const auto& loss : *list)
                WebSupport::addLoss(*losses, loss.what, loss.reason, loss.count);
    text += "  <Svg width={size} height={size} viewBox=\"" + number(box.x) + " " + number(box.y) + " " +
            number(box.width) + " " + number(box.height) + "\"" + rootAccessibility(accessibility, losses) + ">\n";
    if (anySlot) {
        text += "      <Defs>\n";
        for (const auto& s : slots)
            for (const auto* slot : {&s.fill, &s.stroke})
                if (*slot)
                    text += (*slot)->xml + "\n";
        text += "      </Defs>\n";
    }
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        const DrawableShape& shape = shapes[i];
        std::string line = "      <Path d=\"" + PathSerializer::serialize(shape.commands) + "\"";
        if (slots[i].fill)
            line += " fill={\"url(#\" + uid + \"-" + slots[i].fill->id + ")\"}";
        else
            line += " fill=" + paintExpr(shape.fill, options, tokenIds).value_or("\"none\"");
        std::optional<std::string> stroke;
        if (slots[i].stroke)
            stroke = "{\"url(#\" + uid + \"-" + slots[i].stroke->id + ")\"}";
        else
            stroke = paintExpr(shape.stroke, options, tokenIds);
        if (stroke)
            line += " stroke=" + *stroke + " strokeWidth={" + number(shape.strokeWidth) + "}";
        for (const auto& extra :
             WebSupport::drawingAttributes(shape, stroke.has_value(), WebSupport::AttributeCase::react))
            line += " " + extra;
        text += line + "/>\n";
    }
    text += anySlot ? "  </Svg>\n  );\n};" : "  </Svg>\n);";
    text += "\n\nexport default " + N + ";";
    return text;
}

std::vector<CodegenOutput> ReactNativeTarget::emit(const std::vector<CodegenJob>& jobs,
                                                   const CodegenOptions& options) const
{
    std::vector<CodegenWarning> warnings;
    return emitWithWarnings(jobs, options, warnings);
}

std::vector<CodegenOutput> ReactNativeTarget::emitWithWarnings(const std::vector<CodegenJob>& jobs,
                                                               const CodegenOptions& options,
                                                               std::vector<CodegenWarning>& warnings) const
{
    static const WebSupport::WordSet componentClashes = [] {
        WebSupport::WordSet s = WebSupport::ecmaGlobals();
        s.insert(importedNames().begin(), importedNames().end());
        return s;
    }();
    const auto ids = WebSupport::componentIdentifiers(jobs, componentClashes);
    const auto tokenIds = tokenIdentifiers(options);
    return WebSupport::componentFiles(
        jobs, ids, options, kind(), warnings, "react-native", ".tsx",
        [&](std::size_t i, std::vector<CodegenLoss>* lost) {
            bool uneven = false;
            std::string text = emitIcon(jobs[i], ids[i], options, tokenIds, lost, &uneven);
            if (uneven)
                warnings.push_back({kind(), jobs[i].basename, CodegenWarning::Kind::unevenStroke, {}});
            return text;
        },
        [](const std::string& id) { return "export { " + id + " } from './" + id + "';"; });
}

} // namespace norv
