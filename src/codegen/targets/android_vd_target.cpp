// Target androidVD: one vector drawable per icon drawing the shape walker's flattened
// shapes, gradients inline as aapt attributes, colours bound to the run's colour mode.
#include "codegen/targets/android_vd_target.h"

#include "base/parallel_for.h"
#include "codegen/codegen_format.h"
#include "codegen/identifier.h"
#include "codegen/targets/native_support.h"
#include "codegen/targets/web_support.h"
#include "geometry/gradient_resolver.h"
#include "geometry/path_data.h"

#include <map>

namespace norv {

namespace {

using WebSupport::number;

const char* const kAndroidNS = "http://schemas.android.com/apk/res/android";
const char* const kAaptNS = "http://schemas.android.com/aapt";

bool isGradient(const Paint& p)
{
    return p.kind == Paint::Kind::linearGradient || p.kind == Paint::Kind::radialGradient;
}

bool isColour(const Paint& p)
{
    return p.kind == Paint::Kind::hex || p.kind == Paint::Kind::currentColor;
}

std::string colourValue(const Paint& paint, const CodegenOptions& options,
                        const std::map<std::string, std::string>& tokenResources)
{
    if (paint.kind == Paint::Kind::currentColor || options.colorMode == CodegenColorMode::singleTint)
        return "?attr/colorControlNormal";
    if (options.colorMode == CodegenColorMode::tokenBound)
        if (auto t = options.tokenMap.find(paint.hex); t != options.tokenMap.end())
            if (auto r = tokenResources.find(t->second); r != tokenResources.end())
                return "@color/" + r->second;
    return NativeSupport::xmlEscaped(CodegenColors::androidColorLiteral(paint.hex));
}

// "#RRGGBB", or "#AARRGGBB" for a stop that is not opaque.
std::string stopColour(const GradientStop& stop)
{
    std::string colour = CodegenColors::androidColorLiteral(stop.hex);
    const int alpha = NativeSupport::alphaByte(stop.opacity);
    if (alpha < 255 && colour.size() == 7) {
        static const char* const digits = "0123456789ABCDEF";
        colour.insert(colour.begin() + 1, {digits[alpha >> 4], digits[alpha & 15]});
    }
    return colour;
}

// A stop's colour: its token's colour resource when it is opaque (an item takes no alpha
// beside a resource, so a translucent one keeps its colour, noted as lost), else its literal.
std::string stopValue(const GradientStop& stop, const CodegenOptions& options,
                      const std::map<std::string, std::string>& tokenResources, NativeSupport::Losses& losses)
{
    if (const auto resource = WebSupport::stopToken(stop, options, tokenResources)) {
        if (NativeSupport::alphaByte(stop.opacity) == 255)
            return "@color/" + *resource;
        losses.note(CodegenWarning::Kind::unboundStops);
    }
    return NativeSupport::xmlEscaped(stopColour(stop));
}

std::string gradientBlock(const Paint& paint, const DrawableShape& shape, const std::string& role,
                          const CodegenOptions& options, const std::map<std::string, std::string>& tokenResources,
                          NativeSupport::Losses& losses)
{
    std::string out = "    <aapt:attr name=\"android:" + role + "\">\n";
    const std::vector<GradientStop>* stops = nullptr;
    if (paint.kind == Paint::Kind::linearGradient) {
        const auto g = GradientResolver::resolveLinear(paint.linear, shape);
        out += "      <gradient android:type=\"linear\"\n";
        out += "                android:startX=\"" + number(g.x1) + "\"\n";
        out += "                android:startY=\"" + number(g.y1) + "\"\n";
        out += "                android:endX=\"" + number(g.x2) + "\"\n";
        out += "                android:endY=\"" + number(g.y2) + "\">\n";
        stops = &paint.linear.stops;
    } else {
        const auto g = GradientResolver::resolveRadial(paint.radial, shape);
        out += "      <gradient android:type=\"radial\"\n";
        out += "                android:centerX=\"" + number(g.cx) + "\"\n";
        out += "                android:centerY=\"" + number(g.cy) + "\"\n";
        out += "                android:gradientRadius=\"" + number(g.r) + "\">\n";
        stops = &paint.radial.stops;
    }
    for (const auto& stop : *stops)
        out += "        <item android:offset=\"" + number(stop.offset) + "\" android:color=\"" +
               stopValue(stop, options, tokenResources, losses) + "\"/>\n";
    out += "      </gradient>\n    </aapt:attr>";
    return out;
}

// The path element of a shape's fill and stroke, or with `only` of one of them.
enum class Part : unsigned char { both, fill, stroke };

std::string pathElement(const DrawableShape& shape, const CodegenOptions& options,
                        const std::map<std::string, std::string>& tokenResources, NativeSupport::Losses& losses,
                        Part only = Part::both, const std::vector<PathCommand>* outline = nullptr)
{
    std::vector<std::string> attrs{"android:pathData=\"" + PathSerializer::serialize(outline ? *outline : shape.commands) +
                                   "\""};
    const bool withFill = only != Part::stroke, withStroke = only != Part::fill;
    if (withFill && isColour(shape.fill))
        attrs.push_back("android:fillColor=\"" + colourValue(shape.fill, options, tokenResources) + "\"");
    if (withFill && shape.fillOpacity < 1)
        attrs.push_back("android:fillAlpha=\"" + number(shape.fillOpacity) + "\"");
    if (withFill && shape.fillRule == FillRule::evenOdd)
        attrs.push_back("android:fillType=\"evenOdd\"");
    if (withStroke && isColour(shape.stroke))
        attrs.push_back("android:strokeColor=\"" + colourValue(shape.stroke, options, tokenResources) + "\"");
    // A gradient stroke takes its alpha, caps and joins from the path like a colour does.
    if (withStroke && (isColour(shape.stroke) || isGradient(shape.stroke))) {
        attrs.push_back("android:strokeWidth=\"" + number(shape.strokeWidth) + "\"");
        if (shape.strokeOpacity < 1)
            attrs.push_back("android:strokeAlpha=\"" + number(shape.strokeOpacity) + "\"");
        if (shape.strokeLineCap != LineCap::butt)
            attrs.push_back("android:strokeLineCap=\"" + std::string(rawValue(shape.strokeLineCap)) + "\"");
        if (shape.strokeLineJoin != LineJoin::miter)
            attrs.push_back("android:strokeLineJoin=\"" + std::string(rawValue(shape.strokeLineJoin)) + "\"");
        if (shape.strokeMiterLimit != 4)
            attrs.push_back("android:strokeMiterLimit=\"" + number(shape.strokeMiterLimit) + "\"");
    }
    std::string joined;
    for (std::size_t i = 0; i < attrs.size(); ++i)
        joined += (i ? "\n          " : "") + attrs[i];

    std::vector<std::string> blocks;
    if (withFill && isGradient(shape.fill))
        blocks.push_back(gradientBlock(shape.fill, shape, "fillColor", options, tokenResources, losses));
    if (withStroke && isGradient(shape.stroke))
        blocks.push_back(gradientBlock(shape.stroke, shape, "strokeColor", options, tokenResources, losses));
    if (blocks.empty())
        return "    <path " + joined + "/>";
    std::string out = "    <path " + joined + ">\n";
    for (std::size_t i = 0; i < blocks.size(); ++i)
        out += (i ? "\n" : "") + blocks[i];
    return out + "\n    </path>";
}

// The path elements of a shape: one, or a dashed stroke apart from the fill (a vector
// drawable has no dash pattern, so the stroke follows its dashes as geometry).
std::string shapeElements(const DrawableShape& shape, const CodegenOptions& options,
                          const std::map<std::string, std::string>& tokenResources, NativeSupport::Losses& losses)
{
    NativeSupport::noteShapeLosses(shape, {false, false}, losses);
    const auto dashes = NativeSupport::dashedStroke(shape, losses);
    if (!dashes)
        return pathElement(shape, options, tokenResources, losses);
    std::string out;
    if (NativeSupport::fills(shape))
        out = pathElement(shape, options, tokenResources, losses, Part::fill) + "\n";
    return out + pathElement(shape, options, tokenResources, losses, Part::stroke, &*dashes);
}

std::string emitIcon(const CodegenJob& job, const CodegenOptions& options,
                     const std::map<std::string, std::string>& tokenResources, NativeSupport::Losses& losses)
{
    const auto walk = WebSupport::jobShapes(job);
    const std::vector<DrawableShape>& shapes = walk->shapes;
    const SVGViewBox box = job.document ? WebSupport::viewBoxOr24(*job.document) : SVGViewBox{0, 0, 24, 24};
    bool gradients = false;
    for (const auto& s : shapes)
        gradients = gradients || isGradient(s.fill) || isGradient(s.stroke);

    std::string text = "<!-- @generated by Norv \xE2\x80\x94 do not edit -->\n";
    text += "<vector xmlns:android=\"" + std::string(kAndroidNS) + "\"";
    if (gradients)
        text += " xmlns:aapt=\"" + std::string(kAaptNS) + "\"";
    text += "\n        android:width=\"" + number(box.width) + "dp\"\n";
    text += "        android:height=\"" + number(box.height) + "dp\"\n";
    text += "        android:viewportWidth=\"" + number(box.width) + "\"\n";
    text += "        android:viewportHeight=\"" + number(box.height) + "\">\n";
    std::string body;
    for (std::size_t i = 0; i < shapes.size(); ++i)
        body += (i ? "\n" : "") + shapeElements(shapes[i], options, tokenResources, losses);
    if (box.x != 0 || box.y != 0)
        body = "    <group android:translateX=\"" + number(-box.x) + "\"\n           android:translateY=\"" +
               number(-box.y) + "\">\n" + body + "\n    </group>";
    return text + body + "\n</vector>";
}

} // namespace

std::vector<std::string> AndroidVDTarget::resourceNames(const std::vector<CodegenJob>& jobs)
{
    std::vector<std::string> names;
    names.reserve(jobs.size());
    for (const auto& job : jobs)
        names.push_back(Identifier::fitted("ic_" + Identifier::codeSnakeCase(job.basename, Identifier::Charset::ascii)));
    return Identifier::uniqued(names);
}

std::vector<CodegenOutput> AndroidVDTarget::emit(const std::vector<CodegenJob>& jobs,
                                                 const CodegenOptions& options) const
{
    std::vector<CodegenWarning> warnings;
    return emitWithWarnings(jobs, options, warnings);
}

std::vector<CodegenOutput> AndroidVDTarget::emitWithWarnings(const std::vector<CodegenJob>& jobs,
                                                             const CodegenOptions& options,
                                                             std::vector<CodegenWarning>& warnings) const
{
    const auto names = resourceNames(jobs);
    const auto tokenResources = NativeSupport::androidTokenResourceNames(options.tokenMap);
    // Icons are independent: they are walked and written on several cores.
    std::vector<CodegenOutput> outputs(jobs.size());
    std::vector<std::vector<CodegenWarning>> lost(jobs.size());
    parallelFor(jobs.size(), [&](std::size_t i) {
        NativeSupport::Losses losses(kind(), jobs[i].basename);
        outputs[i] = {"android/res/drawable/" + names[i] + ".xml", emitIcon(jobs[i], options, tokenResources, losses),
                      false};
        losses.appendTo(lost[i]);
    });
    for (auto& l : lost)
        warnings.insert(warnings.end(), l.begin(), l.end());
    return outputs;
}

} // namespace norv
