// Target compose: one Kotlin file per icon building an ImageVector from the shape
// walker's flattened shapes, an optional Icons object caching each vector, and in the
// token-bound mode a Tokens object with the token colours.
#include "codegen/targets/compose_target.h"

#include "codegen/codegen_format.h"
#include "codegen/identifier.h"
#include "codegen/targets/native_support.h"
#include "codegen/targets/web_support.h"
#include "geometry/gradient_resolver.h"

namespace norv {

namespace {

using WebSupport::number;

// Path commands of one builder function: far below the JVM's 64 KB method limit at about a
// dozen bytes of code per command.
constexpr std::size_t kCommandsPerPart = 1000;

std::string f(double v)
{
    return number(v) + "f";
}

const std::set<std::string, std::less<>>& importedTypes()
{
    static const std::set<std::string, std::less<>> set{"Offset",     "Brush",     "Color",       "PathFillType",
                                                         "SolidColor", "StrokeCap", "StrokeJoin",  "ImageVector",
                                                         "Icons",      "Tokens",    "Unit",        "Any",
                                                         "String",     "Int",       "Float",       "Nothing"};
    return set;
}

std::string capitalised(std::string_view raw)
{
    std::string s(raw);
    if (!s.empty() && s[0] >= 'a' && s[0] <= 'z')
        s[0] = static_cast<char>(s[0] - 'a' + 'A');
    return s;
}

std::string command(const PathCommand& c)
{
    const auto& v = c.v;
    switch (c.kind) {
    case PathCommand::Kind::moveTo: return "moveTo(" + f(v[0]) + ", " + f(v[1]) + ")";
    case PathCommand::Kind::lineTo: return "lineTo(" + f(v[0]) + ", " + f(v[1]) + ")";
    case PathCommand::Kind::curveTo:
        return "curveTo(" + f(v[0]) + ", " + f(v[1]) + ", " + f(v[2]) + ", " + f(v[3]) + ", " + f(v[4]) + ", " +
               f(v[5]) + ")";
    case PathCommand::Kind::quadTo: return "quadTo(" + f(v[0]) + ", " + f(v[1]) + ", " + f(v[2]) + ", " + f(v[3]) + ")";
    case PathCommand::Kind::close: break;
    }
    return "close()";
}

std::string stops(const std::vector<GradientStop>& list)
{
    std::string out;
    for (std::size_t i = 0; i < list.size(); ++i) {
        out += (i ? ", " : "") + f(list[i].offset) + " to " + CodegenColors::composeColorLiteral(list[i].hex);
        if (list[i].opacity < 1)
            out += ".copy(alpha = " + f(list[i].opacity) + ")";
    }
    return out;
}

std::string literal(const std::string& hex)
{
    return CodegenColors::composeColorLiteral(hex);
}

std::optional<std::string> brush(const Paint& paint, const CodegenOptions& options, const DrawableShape& shape,
                                 const std::map<std::string, std::string>& tokenIds)
{
    switch (paint.kind) {
    case Paint::Kind::none: return std::nullopt;
    // An Icon's tint replaces every drawn colour while keeping its alpha, so the tinted
    // paints are drawn opaque black: visible untinted, and recoloured by any tint
    // (Color.Unspecified is transparent, which no tint brings back).
    case Paint::Kind::currentColor: return std::string("SolidColor(Color.Black)");
    case Paint::Kind::hex:
        if (options.colorMode == CodegenColorMode::singleTint)
            return std::string("SolidColor(Color.Black)");
        if (options.colorMode == CodegenColorMode::tokenBound)
            if (auto t = options.tokenMap.find(paint.hex); t != options.tokenMap.end())
                return "SolidColor(Tokens." + tokenIds.at(t->second) + ")";
        return "SolidColor(" + literal(paint.hex) + ")";
    case Paint::Kind::linearGradient: {
        const auto g = GradientResolver::resolveLinear(paint.linear, shape);
        return "Brush.linearGradient(colorStops = *arrayOf(" + stops(paint.linear.stops) + "), start = Offset(" +
               f(g.x1) + ", " + f(g.y1) + "), end = Offset(" + f(g.x2) + ", " + f(g.y2) + "))";
    }
    case Paint::Kind::radialGradient: {
        const auto g = GradientResolver::resolveRadial(paint.radial, shape);
        return "Brush.radialGradient(colorStops = *arrayOf(" + stops(paint.radial.stops) + "), center = Offset(" +
               f(g.cx) + ", " + f(g.cy) + "), radius = " + f(g.r) + ")";
    }
    }
    return std::nullopt;
}

std::string pathBlock(const DrawableShape& shape, const CodegenOptions& options,
                      const std::map<std::string, std::string>& tokenIds)
{
    std::vector<std::string> args;
    if (auto b = brush(shape.fill, options, shape, tokenIds))
        args.push_back("fill = " + *b);
    if (shape.fillOpacity < 1)
        args.push_back("fillAlpha = " + f(shape.fillOpacity));
    if (shape.fillRule == FillRule::evenOdd)
        args.push_back("pathFillType = PathFillType.EvenOdd");
    if (auto b = brush(shape.stroke, options, shape, tokenIds)) {
        args.push_back("stroke = " + *b);
        args.push_back("strokeLineWidth = " + f(shape.strokeWidth));
        if (shape.strokeOpacity < 1)
            args.push_back("strokeAlpha = " + f(shape.strokeOpacity));
        if (shape.strokeLineCap != LineCap::butt)
            args.push_back("strokeLineCap = StrokeCap." + capitalised(rawValue(shape.strokeLineCap)));
        if (shape.strokeLineJoin != LineJoin::miter)
            args.push_back("strokeLineJoin = StrokeJoin." + capitalised(rawValue(shape.strokeLineJoin)));
        if (shape.strokeMiterLimit != 4)
            args.push_back("strokeLineMiter = " + f(shape.strokeMiterLimit));
    }
    std::string out = "    path(";
    for (std::size_t i = 0; i < args.size(); ++i)
        out += (i ? ", " : "") + args[i];
    out += ") {";
    for (const auto& c : shape.commands)
        out += "\n        " + command(c);
    return out + "\n    }";
}

// Kotlin names take letters and decimal digits of any script, but no combining marks or
// joiners.
constexpr NativeSupport::NameRules kKotlinNames{Identifier::Charset::letters, false};

std::string header(const std::string& packageName)
{
    return "// @generated by Norv \xE2\x80\x94 do not edit\npackage " + packageName + "\n\n";
}

} // namespace

const std::set<std::string, std::less<>>& ComposeTarget::kotlinReserved()
{
    static const std::set<std::string, std::less<>> set{
        "as",   "break", "class", "continue", "do",     "else",  "false", "for",    "fun",       "if",
        "in",   "interface", "is", "null",    "object", "package", "return", "super", "this",     "throw",
        "true", "try",   "typealias", "typeof", "val",  "var",   "when",  "while",  "_"};
    return set;
}

std::vector<std::string> ComposeTarget::iconNames(const std::vector<CodegenJob>& jobs)
{
    return NativeSupport::typeNames(jobs, kKotlinNames, {&kotlinReserved(), &importedTypes()});
}

std::map<std::string, std::string> ComposeTarget::tokenIdentifiers(const CodegenTokenMap& tokenMap)
{
    return NativeSupport::tokenIdentifiers(tokenMap, kKotlinNames, "token", {&kotlinReserved(), &importedTypes()});
}

std::vector<CodegenOutput> ComposeTarget::emit(const std::vector<CodegenJob>& jobs,
                                               const CodegenOptions& options) const
{
    const auto names = iconNames(jobs);
    const auto tokenIds = tokenIdentifiers(options.tokenMap);
    std::vector<CodegenOutput> outputs;
    std::vector<std::pair<std::string, std::string>> usedTokens; // identifier, colour
    std::set<std::string> seenTokens;

    for (std::size_t i = 0; i < jobs.size(); ++i) {
        const auto& job = jobs[i];
        const std::vector<DrawableShape> shapes =
            WebSupport::jobShapes(job);
        const SVGViewBox box = job.document ? WebSupport::viewBoxOr24(*job.document) : SVGViewBox{0, 0, 24, 24};
        const bool grouped = box.x != 0 || box.y != 0;

        for (auto& [id, hex] : WebSupport::usedTokens(shapes, options, tokenIds))
            if (seenTokens.insert(id).second)
                usedTokens.emplace_back(id, hex);

        std::string text = header(packageName_);
        text += "import androidx.compose.ui.geometry.Offset\n"
                "import androidx.compose.ui.graphics.Brush\n"
                "import androidx.compose.ui.graphics.Color\n"
                "import androidx.compose.ui.graphics.PathFillType\n"
                "import androidx.compose.ui.graphics.SolidColor\n"
                "import androidx.compose.ui.graphics.StrokeCap\n"
                "import androidx.compose.ui.graphics.StrokeJoin\n"
                "import androidx.compose.ui.graphics.vector.ImageVector\n"
                "import androidx.compose.ui.graphics.vector.path\n";
        if (grouped)
            text += "import androidx.compose.ui.graphics.vector.group\n";
        text += "import androidx.compose.ui.unit.dp\n\n";
        text += "internal fun build" + names[i] + "(): ImageVector = ImageVector.Builder(\n";
        text += "    name = " + WebSupport::jsString(names[i]) + ",\n";
        text += "    defaultWidth = " + number(box.width) + ".dp,\n";
        text += "    defaultHeight = " + number(box.height) + ".dp,\n";
        text += "    viewportWidth = " + f(box.width) + ",\n";
        text += "    viewportHeight = " + f(box.height) + "\n).apply {\n";
        // The path blocks, in parts of at most kCommandsPerPart commands (a part's first
        // shape may have more); one part stays in the builder's body.
        std::vector<std::string> parts;
        std::size_t partCommands = 0;
        for (std::size_t s = 0; s < shapes.size(); ++s) {
            if (parts.empty() || partCommands + shapes[s].commands.size() > kCommandsPerPart) {
                parts.emplace_back();
                partCommands = 0;
            } else {
                parts.back() += "\n";
            }
            parts.back() += pathBlock(shapes[s], options, tokenIds);
            partCommands += shapes[s].commands.size();
        }
        std::string body;
        if (parts.size() <= 1) {
            body = parts.empty() ? std::string() : parts[0];
        } else {
            for (std::size_t p = 0; p < parts.size(); ++p)
                body += (p ? "\n" : "") + std::string("    paths") + std::to_string(p) + "()";
        }
        if (grouped)
            body = "    group(translationX = " + f(-box.x) + ", translationY = " + f(-box.y) + ") {\n" + body +
                   "\n    }";
        text += body + "\n}.build()";
        // A JVM method holds at most 64 KB of code, and path() inlines its block: a large
        // icon's parts are functions of their own (private, so every file can use the names).
        if (parts.size() > 1)
            for (std::size_t p = 0; p < parts.size(); ++p)
                text += "\n\nprivate fun ImageVector.Builder.paths" + std::to_string(p) + "() {\n" + parts[p] + "\n}";
        outputs.push_back({"compose/" + names[i] + ".kt", std::move(text), true});
    }

    if (options.emitBarrel && !jobs.empty()) {
        std::string text = header(packageName_) + "import androidx.compose.ui.graphics.vector.ImageVector\n\nobject Icons {\n";
        std::string vars;
        for (const auto& n : names) {
            const std::string cached = "_" + NativeSupport::lowerFirst(n) + "Cached";
            text += "    val " + n + ": ImageVector get() = " + cached + " ?: build" + n + "().also { " + cached +
                    " = it }\n";
            vars += "\nprivate var " + cached + ": ImageVector? = null";
        }
        text += "}\n" + vars;
        outputs.push_back({"compose/Icons.kt", std::move(text), true});
    }

    if (options.colorMode == CodegenColorMode::tokenBound && !usedTokens.empty()) {
        std::string text = "// @generated by Norv \xE2\x80\x94 do not edit\n"
                           "// Default Norv icon tokens \xE2\x80\x94 swap with your design-system theme by\n"
                           "// overriding the `Tokens` reference site-by-site.\n"
                           "package " + packageName_ + "\n\nimport androidx.compose.ui.graphics.Color\n\nobject Tokens {";
        for (const auto& [id, hex] : usedTokens)
            text += "\n    val " + id + ": Color = " + literal(hex);
        text += "\n}";
        outputs.push_back({"compose/Tokens.kt", std::move(text), true});
    }
    return outputs;
}

} // namespace norv
