// Target reactNative: one component per icon drawing the shape walker's flattened shapes
// with react-native-svg's Svg, Path and gradient components.
#include "codegen/targets/react_native_target.h"

#include "codegen/codegen_format.h"
#include "geometry/gradient_resolver.h"
#include "geometry/path_data.h"
#include "codegen/targets/shape_attributes.h"
#include "codegen/targets/web_support.h"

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

std::string stopLines(const std::vector<GradientStop>& stops)
{
    std::string out;
    for (std::size_t i = 0; i < stops.size(); ++i) {
        if (i)
            out += '\n';
        out += "        <Stop offset=\"" + number(stops[i].offset) + "\" stopColor=\"" + stops[i].hex + "\"";
        if (stops[i].opacity < 1)
            out += " stopOpacity=\"" + number(stops[i].opacity) + "\"";
        out += "/>";
    }
    return out;
}

} // namespace

std::optional<ReactNativeTarget::GradientSlot> ReactNativeTarget::makeGradientSlot(const Paint& paint,
                                                                                   const DrawableShape& shape,
                                                                                   const std::string& id)
{
    const auto userSpace = WebSupport::userSpaceGradient(paint, shape);
    const std::string& units = userSpace.tagEnd;
    if (paint.kind == Paint::Kind::linearGradient) {
        const ResolvedLinear& g = userSpace.linear;
        return GradientSlot{id,
                            "      <LinearGradient id={uid + \"-" + id + "\"} x1=\"" + number(g.x1) + "\" y1=\"" + number(g.y1) +
                                "\" x2=\"" + number(g.x2) + "\" y2=\"" + number(g.y2) + units +
                                stopLines(paint.linear.stops) + "\n      </LinearGradient>",
                            std::string("LinearGradient")};
    }
    if (paint.kind == Paint::Kind::radialGradient) {
        const ResolvedRadial& g = userSpace.radial;
        return GradientSlot{id,
                            "      <RadialGradient id={uid + \"-" + id + "\"} cx=\"" + number(g.cx) + "\" cy=\"" + number(g.cy) +
                                "\" rx=\"" + number(g.r) + "\" ry=\"" + number(g.r) + "\" fx=\"" + number(g.fx) +
                                "\" fy=\"" + number(g.fy) + units + stopLines(paint.radial.stops) +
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
        c.words.insert({"size", "tint", "uid"});
        return c;
    }();
    return WebSupport::tokenIdentifiers(options.tokenMap, clashes);
}

std::string ReactNativeTarget::emitIcon(const CodegenJob& job, const std::string& identifier,
                                        const CodegenOptions& options,
                                        const std::map<std::string, std::string>& tokenIds)
{
    const std::string& N = identifier;
    const std::vector<DrawableShape> shapes =
        WebSupport::jobShapes(job);
    const SVGViewBox box = job.document ? WebSupport::viewBoxOr24(*job.document) : SVGViewBox{0, 0, 24, 24};

    struct Slots {
        std::optional<GradientSlot> fill, stroke;
    };
    std::vector<Slots> slots(shapes.size());
    bool anySlot = false, linear = false, radial = false;
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        slots[i].fill = makeGradientSlot(shapes[i].fill, shapes[i], "g" + std::to_string(i) + "Fill");
        slots[i].stroke = makeGradientSlot(shapes[i].stroke, shapes[i], "g" + std::to_string(i) + "Stroke");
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
    text += "  size?: number | string;\n}\n\n";

    std::string pattern;
    if (options.colorMode == CodegenColorMode::singleTint) {
        pattern = "{ tint = \"currentColor\", size = 24 }";
    } else if (!tokens.empty()) {
        pattern = "{ ";
        for (std::size_t i = 0; i < tokens.size(); ++i)
            pattern += (i ? ", " : "") + tokens[i].first + " = \"" + tokens[i].second + "\"";
        pattern += ", size = 24 }";
    } else {
        pattern = "{ size = 24 }";
    }
    text += "export const " + N + ": React.FC<" + N + "Props> = (" + pattern + ") => ";
    // Gradient ids are global where the icon is drawn (on the web, one page): each instance
    // prefixes them with its own useId().
    if (anySlot)
        text += "{\n  const uid = React.useId().replace(/[^\\w-]/g, \"\");\n  return (\n";
    else
        text += "(\n";
    text += "  <Svg width={size} height={size} viewBox=\"" + number(box.x) + " " + number(box.y) + " " +
            number(box.width) + " " + number(box.height) + "\">\n";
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
    static const WebSupport::WordSet componentClashes = [] {
        WebSupport::WordSet s = WebSupport::ecmaGlobals();
        s.insert(importedNames().begin(), importedNames().end());
        return s;
    }();
    const auto ids = WebSupport::componentIdentifiers(jobs, componentClashes);
    const auto tokenIds = tokenIdentifiers(options);
    std::vector<CodegenOutput> outputs;
    outputs.reserve(jobs.size() + 1);
    std::string barrel = "// @generated by Norv \xE2\x80\x94 do not edit";
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        outputs.push_back({"react-native/" + ids[i] + ".tsx", emitIcon(jobs[i], ids[i], options, tokenIds), true});
        barrel += "\nexport { " + ids[i] + " } from './" + ids[i] + "';";
    }
    if (options.emitBarrel && !jobs.empty())
        outputs.push_back({"react-native/index.ts", std::move(barrel), true});
    return outputs;
}

} // namespace norv
