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

// A gradient under a matrix keeps its own coordinates, which may lie far off: there a
// rounded number moves it visibly, so it and its matrix are written exactly.
std::string exact(double v)
{
    return NativeSupport::exactNumber(v) + "f";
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

// A stop's colour: its token's, or its literal, with the stop's opacity.
std::string stopColour(const GradientStop& stop, const CodegenOptions& options,
                       const std::map<std::string, std::string>& tokenIds)
{
    const auto token = WebSupport::stopToken(stop, options, tokenIds);
    std::string out = token ? "Tokens." + *token : CodegenColors::composeColorLiteral(stop.hex);
    if (stop.opacity < 1)
        out += ".copy(alpha = " + f(stop.opacity) + ")";
    return out;
}

std::string stops(const std::vector<GradientStop>& list, const CodegenOptions& options,
                  const std::map<std::string, std::string>& tokenIds)
{
    std::string out;
    for (std::size_t i = 0; i < list.size(); ++i)
        out += (i ? ", " : "") + f(list[i].offset) + " to " + stopColour(list[i], options, tokenIds);
    return out;
}

// A gradient in its own coordinates under its matrix into the shape's (an ImageVector brush
// takes none, so the file's transformedGradient() sets it as the shader's local matrix).
std::string transformedBrush(const Paint& paint, const NativeSupport::GradientUnderMatrix& under,
                             const CodegenOptions& options, const std::map<std::string, std::string>& tokenIds)
{
    const Affine2D& m = under.matrix;
    const auto& stops = paint.kind == Paint::Kind::linearGradient ? paint.linear.stops : paint.radial.stops;
    std::string colours, offsets;
    for (std::size_t i = 0; i < stops.size(); ++i) {
        colours += (i ? ", " : "") + stopColour(stops[i], options, tokenIds);
        offsets += (i ? ", " : "") + f(stops[i].offset);
    }
    const std::string lists = "colors = listOf(" + colours + "), colorStops = listOf(" + offsets + ")";
    std::string shader;
    if (paint.kind == Paint::Kind::linearGradient) {
        const auto& g = under.linear;
        shader = "LinearGradientShader(from = Offset(" + exact(g.x1) + ", " + exact(g.y1) + "), to = Offset(" +
                 exact(g.x2) + ", " + exact(g.y2) + "), " + lists + ")";
    } else {
        const auto& g = under.radial;
        shader = "RadialGradientShader(center = Offset(" + exact(g.cx) + ", " + exact(g.cy) +
                 "), radius = " + exact(g.r) + ", " + lists + ")";
    }
    return "transformedGradient(" + shader + ", " + exact(m.a) + ", " + exact(m.b) + ", " + exact(m.c) + ", " +
           exact(m.d) + ", " + exact(m.e) + ", " + exact(m.f) + ")";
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
        return "SolidColor(" + CodegenColors::composeColorLiteral(paint.hex) + ")";
    case Paint::Kind::linearGradient: {
        if (const auto under = NativeSupport::gradientUnderMatrix(paint, shape))
            return transformedBrush(paint, *under, options, tokenIds);
        const auto g = GradientResolver::resolveLinear(paint.linear, shape);
        return "Brush.linearGradient(colorStops = *arrayOf(" + stops(paint.linear.stops, options, tokenIds) +
               "), start = Offset(" +
               f(g.x1) + ", " + f(g.y1) + "), end = Offset(" + f(g.x2) + ", " + f(g.y2) + "))";
    }
    case Paint::Kind::radialGradient: {
        if (const auto under = NativeSupport::gradientUnderMatrix(paint, shape))
            return transformedBrush(paint, *under, options, tokenIds);
        const auto g = GradientResolver::resolveRadial(paint.radial, shape);
        return "Brush.radialGradient(colorStops = *arrayOf(" + stops(paint.radial.stops, options, tokenIds) +
               "), center = Offset(" +
               f(g.cx) + ", " + f(g.cy) + "), radius = " + f(g.r) + ")";
    }
    }
    return std::nullopt;
}

// One path() call: its arguments and the commands it builds.
struct Block {
    std::vector<std::string> args;
    const std::vector<PathCommand>* commands = nullptr;
};

// The path() calls of one shape: one, or two when its stroke is dashed (the fill along the
// outline, the stroke along its dashes, which `dashes` holds).
std::vector<Block> shapeBlocks(const DrawableShape& shape, const CodegenOptions& options,
                               const std::map<std::string, std::string>& tokenIds,
                               const std::optional<std::vector<PathCommand>>& dashes)
{
    std::vector<std::string> fillArgs, strokeArgs;
    if (auto b = brush(shape.fill, options, shape, tokenIds))
        fillArgs.push_back("fill = " + *b);
    if (shape.fillOpacity < 1)
        fillArgs.push_back("fillAlpha = " + f(shape.fillOpacity));
    if (shape.fillRule == FillRule::evenOdd)
        fillArgs.push_back("pathFillType = PathFillType.EvenOdd");
    if (auto b = brush(shape.stroke, options, shape, tokenIds)) {
        strokeArgs.push_back("stroke = " + *b);
        strokeArgs.push_back("strokeLineWidth = " + f(shape.strokeWidth));
        if (shape.strokeOpacity < 1)
            strokeArgs.push_back("strokeAlpha = " + f(shape.strokeOpacity));
        if (shape.strokeLineCap != LineCap::butt)
            strokeArgs.push_back("strokeLineCap = StrokeCap." + capitalised(rawValue(shape.strokeLineCap)));
        if (shape.strokeLineJoin != LineJoin::miter)
            strokeArgs.push_back("strokeLineJoin = StrokeJoin." + capitalised(rawValue(shape.strokeLineJoin)));
        if (shape.strokeMiterLimit != 4)
            strokeArgs.push_back("strokeLineMiter = " + f(shape.strokeMiterLimit));
    }
    if (dashes && !strokeArgs.empty()) {
        std::vector<Block> blocks;
        if (NativeSupport::fills(shape))
            blocks.push_back({std::move(fillArgs), &shape.commands});
        blocks.push_back({std::move(strokeArgs), &*dashes});
        return blocks;
    }
    fillArgs.insert(fillArgs.end(), strokeArgs.begin(), strokeArgs.end());
    return {{std::move(fillArgs), &shape.commands}};
}

// The text of one icon's path() calls, spread so that no function passes the JVM's limit:
// a path of many commands builds them in PathBuilder functions of its own, and the calls
// go into ImageVector.Builder functions in parts of about kCommandsPerPart commands.
struct Body {
    std::string builder; // the builder's body
    std::string functions; // the functions it calls, each after an empty line
    bool pathFunctions = false; // whether PathBuilder functions were written
};

Body spreadBlocks(const std::vector<Block>& blocks)
{
    Body out;
    std::size_t chunk = 0;
    std::vector<std::string> parts;
    std::size_t partCost = 0;
    for (const Block& block : blocks) {
        std::string text = "    path(";
        for (std::size_t i = 0; i < block.args.size(); ++i)
            text += (i ? ", " : "") + block.args[i];
        text += ") {";
        const auto& commands = *block.commands;
        std::size_t cost = commands.size();
        if (commands.size() <= kCommandsPerPart) {
            for (const auto& c : commands)
                text += "\n        " + command(c);
        } else {
            cost = 0;
            for (std::size_t from = 0; from < commands.size(); from += kCommandsPerPart, ++cost, ++chunk) {
                const std::string name = "commands" + std::to_string(chunk);
                text += "\n        " + name + "()";
                out.functions += "\n\nprivate fun PathBuilder." + name + "() {";
                for (std::size_t k = from; k < std::min(commands.size(), from + kCommandsPerPart); ++k)
                    out.functions += "\n    " + command(commands[k]);
                out.functions += "\n}";
            }
            out.pathFunctions = true;
        }
        text += "\n    }";
        if (parts.empty() || partCost + cost > kCommandsPerPart) {
            parts.push_back(std::move(text));
            partCost = cost;
        } else {
            parts.back() += "\n" + text;
            partCost += cost;
        }
    }
    if (parts.size() <= 1) {
        out.builder = parts.empty() ? std::string() : parts[0];
        return out;
    }
    // A JVM method holds at most 64 KB of code, and path() inlines its block: a large
    // icon's parts are functions of their own (private, so every file can use the names).
    std::string partFunctions;
    for (std::size_t p = 0; p < parts.size(); ++p) {
        out.builder += (p ? "\n" : "") + std::string("    paths") + std::to_string(p) + "()";
        partFunctions += "\n\nprivate fun ImageVector.Builder.paths" + std::to_string(p) + "() {\n" + parts[p] + "\n}";
    }
    out.functions = partFunctions + out.functions;
    return out;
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
    std::vector<CodegenWarning> warnings;
    return emitWithWarnings(jobs, options, warnings);
}

std::vector<CodegenOutput> ComposeTarget::emitWithWarnings(const std::vector<CodegenJob>& jobs,
                                                           const CodegenOptions& options,
                                                           std::vector<CodegenWarning>& warnings) const
{
    const auto names = iconNames(jobs);
    const auto tokenIds = tokenIdentifiers(options.tokenMap);
    std::vector<CodegenOutput> outputs;
    std::vector<std::pair<std::string, std::string>> usedTokens; // identifier, colour
    std::set<std::string> seenTokens;

    for (std::size_t i = 0; i < jobs.size(); ++i) {
        const auto& job = jobs[i];
        const auto walk = WebSupport::jobShapes(job);
        const std::vector<DrawableShape>& shapes = walk->shapes;
        const SVGViewBox box = job.document ? WebSupport::viewBoxOr24(*job.document) : SVGViewBox{0, 0, 24, 24};
        const bool grouped = box.x != 0 || box.y != 0;

        for (auto& [id, hex] : WebSupport::usedTokens(shapes, options, tokenIds))
            if (seenTokens.insert(id).second)
                usedTokens.emplace_back(id, hex);

        NativeSupport::Losses losses(kind(), job.basename);
        std::vector<std::optional<std::vector<PathCommand>>> dashes(shapes.size());
        std::vector<Block> blocks;
        bool transformed = false;
        for (std::size_t s = 0; s < shapes.size(); ++s) {
            NativeSupport::noteShapeLosses(shapes[s], {true, false}, losses);
            dashes[s] = NativeSupport::dashedStroke(shapes[s], losses);
            for (auto& block : shapeBlocks(shapes[s], options, tokenIds, dashes[s])) {
                for (const auto& arg : block.args)
                    transformed = transformed || arg.find("transformedGradient(") != std::string::npos;
                blocks.push_back(std::move(block));
            }
        }
        losses.appendTo(warnings);
        const Body body = spreadBlocks(blocks);

        std::string text = header(packageName_);
        text += "import androidx.compose.ui.geometry.Offset\n";
        if (transformed)
            text += "import androidx.compose.ui.geometry.Size\n";
        text += "import androidx.compose.ui.graphics.Brush\n"
                "import androidx.compose.ui.graphics.Color\n";
        if (transformed)
            text += "import androidx.compose.ui.graphics.LinearGradientShader\n";
        text += "import androidx.compose.ui.graphics.PathFillType\n";
        if (transformed)
            text += "import androidx.compose.ui.graphics.RadialGradientShader\n"
                    "import androidx.compose.ui.graphics.Shader\n"
                    "import androidx.compose.ui.graphics.ShaderBrush\n";
        text += "import androidx.compose.ui.graphics.SolidColor\n"
                "import androidx.compose.ui.graphics.StrokeCap\n"
                "import androidx.compose.ui.graphics.StrokeJoin\n"
                "import androidx.compose.ui.graphics.vector.ImageVector\n";
        if (body.pathFunctions)
            text += "import androidx.compose.ui.graphics.vector.PathBuilder\n";
        text += "import androidx.compose.ui.graphics.vector.path\n";
        if (grouped)
            text += "import androidx.compose.ui.graphics.vector.group\n";
        text += "import androidx.compose.ui.unit.dp\n\n";
        text += "internal fun build" + names[i] + "(): ImageVector = ImageVector.Builder(\n";
        text += "    name = " + WebSupport::jsString(names[i]) + ",\n";
        text += "    defaultWidth = " + number(box.width) + ".dp,\n";
        text += "    defaultHeight = " + number(box.height) + ".dp,\n";
        text += "    viewportWidth = " + f(box.width) + ",\n";
        text += "    viewportHeight = " + f(box.height) + "\n).apply {\n";
        std::string builder = body.builder;
        if (grouped)
            builder = "    group(translationX = " + f(-box.x) + ", translationY = " + f(-box.y) + ") {\n" + builder +
                      "\n    }";
        text += builder + "\n}.build()" + body.functions;
        if (transformed)
            text += "\n\n// ImageVector brushes take no matrix: an elliptical or skewed gradient is a shader under\n"
                    "// one (Android's Shader.setLocalMatrix, a row-major 3 x 3 matrix).\n"
                    "private fun transformedGradient(shader: Shader, a: Float, b: Float, c: Float, d: Float, e: Float, "
                    "f: Float): Brush {\n"
                    "    shader.setLocalMatrix(android.graphics.Matrix().apply { setValues(floatArrayOf(a, c, e, b, d, "
                    "f, 0f, 0f, 1f)) })\n"
                    "    return object : ShaderBrush() {\n"
                    "        override fun createShader(size: Size): Shader = shader\n"
                    "    }\n"
                    "}";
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
            text += "\n    val " + id + ": Color = " + CodegenColors::composeColorLiteral(hex);
        text += "\n}";
        outputs.push_back({"compose/Tokens.kt", std::move(text), true});
    }
    return outputs;
}

} // namespace norv
