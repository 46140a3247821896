/*
 * Turns a set of icons into SVG text, one drawing per target and icon, so each can be compared
 * with its source. drawTargets runs the engine once for the requested kinds, matches each target's
 * files to the icons by position, and takes the files back to SVG through a converter script, a
 * framework's server renderer or a plain copy; the walk is written straight from the document. The
 * table kRows decides which route a target takes. Given token colours travel as converter options,
 * component props or a style sheet, depending on the route. A converter's or renderer's failure is
 * added to the problems text and the run goes on.
 */
#include "target_drawings.h"

#include "test_data.h"
#include "web_toolchain_support.h"

#include "codegen/codegen_engine.h"
#include "codegen/codegen_format.h"
#include "codegen/codegen_warnings.h"
// The targets declare a member "emit", Qt's keyword macro where a unity build read Qt first.
#pragma push_macro("emit")
#undef emit
#include "codegen/targets/compose_target.h"
#include "codegen/targets/flutter_target.h"
#include "codegen/targets/native_support.h"
#include "codegen/targets/react_native_target.h"
#include "codegen/targets/react_tsx_target.h"
#include "codegen/targets/swiftui_path_target.h"
#include "codegen/targets/vue_sfc_target.h"
#pragma pop_macro("emit")
#include "codegen/targets/web_support.h"
#include "geometry/shape_walker.h"

#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <cmath>
#include <fstream>
#include <map>
#include <set>

namespace fs = std::filesystem;

namespace norv::test {

namespace {

using K = CodegenTargetKind;

// One target's route through drawTargets: no kind means the shape walk, a converter means a script
// run, a framework means a server render, and neither of the two means the output is already SVG.
struct Row {
    DrawnBy by;
    std::string_view name;
    std::optional<K> kind;    // the engine's target (none for the walk)
    std::string_view folder;  // of its per-icon files
    std::string_view extension;
    const char* converter;    // tools/ converter to SVG, if any
    const char* framework;    // server renderer, if any
};

// allDrawnBy returns this order, and the walk has to stay first because rowOf falls back to the
// first row. An empty folder matches the start of any path, so the SwiftUI asset files are picked
// by ".imageset/" instead.
constexpr Row kRows[] = {
    {DrawnBy::walk, "walk", std::nullopt, "", "", nullptr, nullptr},
    {DrawnBy::vueSFC, "Vue", K::vueSFC, "vue/", ".vue", nullptr, "vue"},
    {DrawnBy::reactNative, "React Native", K::reactNative, "react-native/", ".tsx", nullptr, "react-native"},
    {DrawnBy::compose, "Compose", K::compose, "compose/", ".kt", "compose_to_svg.py", nullptr},
    {DrawnBy::flutter, "Flutter", K::flutter, "flutter/", ".dart", "flutter_to_svg.py", nullptr},
    {DrawnBy::swiftUIPath, "SwiftUI path", K::swiftUIPath, "swiftui-path/", ".swift", "swiftui_to_svg.py", nullptr},
    {DrawnBy::androidVD, "Android vector drawable", K::androidVD, "android/res/drawable/", ".xml",
     "vector_drawable_to_svg.py", nullptr},
    {DrawnBy::sfSymbol, "SF Symbols", K::sfSymbol, "sfsymbols/", ".svg", "sf_symbol_to_svg.py", nullptr},
    {DrawnBy::reactTSX, "React", K::reactTSX, "react/", ".tsx", nullptr, "react"},
    {DrawnBy::cssVarSVG, "CSS-var SVG", K::cssVarSVG, "svg/", ".svg", nullptr, nullptr},
    {DrawnBy::swiftUIAsset, "SwiftUI asset", K::swiftUIAsset, "", ".svg", nullptr, nullptr},
};

// A value without a row gets the walk's row, so a new enumerator needs its own row or it is
// silently drawn as the walk.
const Row& rowOf(DrawnBy by)
{
    for (const Row& r : kRows)
        if (r.by == by)
            return r;
    return kRows[0];
}

// Writes the shortest text that reads back as the same double, whatever the locale, so a decimal
// comma cannot get into the SVG: 24.0 gives "24" and 0.5 gives "0.5". NaN and the infinities have
// no SVG spelling and become "0".
std::string num(double v)
{
    if (!std::isfinite(v))
        return "0";
    // The shortest form of a double takes at most 24 characters, so to_chars cannot run out of
    // room here and its error code is not looked at.
    char buffer[32];
    const auto done = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, done.ptr);
}

// Builds a "d" attribute. Values are parted by a space, and commands need nothing between them
// because the next letter ends the number before it: a move to 1,2 and a line to 3,4.5 give "M1
// 2L3 4.5".
std::string pathData(const std::vector<PathCommand>& commands)
{
    std::string d;
    for (const PathCommand& c : commands) {
        switch (c.kind) {
        case PathCommand::Kind::moveTo: d += "M"; break;
        case PathCommand::Kind::lineTo: d += "L"; break;
        case PathCommand::Kind::curveTo: d += "C"; break;
        case PathCommand::Kind::quadTo: d += "Q"; break;
        // This continue belongs to the for loop, not the switch: a close has no values to write.
        case PathCommand::Kind::close: d += "Z"; continue;
        }
        for (int i = 0; i < c.valueCount(); ++i)
            d += (i ? " " : "") + num(c.v[static_cast<std::size_t>(i)]);
    }
    return d;
}

// SVG reads the six numbers column by column with the translation last, so their order must not
// change.
std::string matrix(const Affine2D& m)
{
    return "matrix(" + num(m.a) + " " + num(m.b) + " " + num(m.c) + " " + num(m.d) + " " + num(m.e) + " " +
           num(m.f) + ")";
}

// The paint's value, its gradient appended to `defs` under a new id.
std::string paintValue(const Paint& p, std::string& defs, int& ids)
{
    // Plain paints return from the switch and leave defs and ids untouched; only the two gradient
    // kinds go on below it.
    switch (p.kind) {
    case Paint::Kind::hex: return p.hex;
    case Paint::Kind::none: return "none";
    case Paint::Kind::currentColor: return "currentColor";
    case Paint::Kind::linearGradient:
    case Paint::Kind::radialGradient: break;
    }
    const bool linear = p.kind == Paint::Kind::linearGradient;
    // The caller keeps one counter for the whole document, so ids run g1, g2 and so on, and a
    // shape's fill and stroke never share one. A gradient used by two shapes is written twice.
    const std::string id = "g" + std::to_string(++ids);
    const auto& stops = linear ? p.linear.stops : p.radial.stops;
    const bool user = linear ? p.linear.inUserSpace : p.radial.inUserSpace;
    const Affine2D& t = linear ? p.linear.gradientTransform : p.radial.gradientTransform;
    defs += linear ? "<linearGradient id=\"" + id + "\" x1=\"" + num(p.linear.x1) + "\" y1=\"" + num(p.linear.y1) +
                         "\" x2=\"" + num(p.linear.x2) + "\" y2=\"" + num(p.linear.y2) + "\""
                   : "<radialGradient id=\"" + id + "\" cx=\"" + num(p.radial.cx) + "\" cy=\"" + num(p.radial.cy) +
                         "\" r=\"" + num(p.radial.r) + "\" fx=\"" + num(p.radial.fx) + "\" fy=\"" +
                         num(p.radial.fy) + "\"";
    // The units are always written out, since SVG takes a gradient without them as relative to the
    // shape's bounding box.
    defs += std::string(" gradientUnits=\"") + (user ? "userSpaceOnUse" : "objectBoundingBox") + "\"";
    if (!t.isIdentity())
        defs += " gradientTransform=\"" + matrix(t) + "\"";
    defs += ">";
    for (const GradientStop& s : stops)
        defs += "<stop offset=\"" + num(s.offset) + "\" stop-color=\"" + s.hex + "\" stop-opacity=\"" +
                num(s.opacity) + "\"/>";
    defs += linear ? "</linearGradient>" : "</radialGradient>";
    return "url(#" + id + ")";
}

// Covers what would end or corrupt a double-quoted attribute; a '>' or a single quote may stand
// there as it is. The text must come in decoded, because an entity already in it would have its
// ampersand escaped again.
std::string escapedAttribute(std::string_view text)
{
    std::string out;
    for (char c : text)
        out += c == '"' ? std::string("&quot;") : c == '&' ? std::string("&amp;") : c == '<' ? std::string("&lt;") : std::string(1, c);
    return out;
}


// A removal of something that was not drawn anyway cannot change the picture, so it is no loss
// here. The removed member is read only for warnings of that kind.
bool namesDrawingLoss(const CodegenWarning& w)
{
    return w.kind != CodegenWarning::Kind::removed || w.removed.reason != CodegenLoss::Reason::notDrawn;
}

// A token with no entry gets black, the same colour the converters receive as their tint.
std::string givenColour(const TokenColours& tokens, const std::string& name)
{
    const auto it = tokens.colourOf.find(name);
    return it == tokens.colourOf.end() ? std::string("#000000") : it->second;
}

// The converter options that hand each token its given colour in a native target's output
// (files they read written into `folder`); empty for the other targets.
std::string givenTokenOptions(DrawnBy by, const TokenColours& tokens, const fs::path& folder)
{
    std::string list; // "identifier=#rrggbb,..."
    // Appends to the list outside the lambda, so it serves one call per run. Identifiers a and b
    // with red and blue give "a=#ff0000,b=#0000ff".
    const auto listed = [&](const std::map<std::string, std::string>& ids) {
        for (const auto& [name, id] : ids)
            list += (list.empty() ? "" : ",") + id + "=" + givenColour(tokens, name);
        return " --fields " + shellQuote(list) + " ";
    };
    // Compose and the vector drawable name their colours in a separate file, so one is written and
    // its path passed; Flutter and SwiftUI get the pairs on the command line.
    switch (by) {
    case DrawnBy::compose: {
        std::string text = "object Tokens {\n";
        for (const auto& [name, id] : ComposeTarget::tokenIdentifiers(tokens.tokenMap))
            text += "    val " + id + ": Color = " + CodegenColors::composeColorLiteral(givenColour(tokens, name)) + "\n";
        const fs::path file = folder / "GivenTokens.kt";
        // The unnamed stream closes at the end of the statement, so the file is complete before
        // the converter reads it. The folder must already exist, which drawTargets sees to.
        std::ofstream(file, std::ios::binary) << text << "}\n";
        return " --tokens " + shellQuote(file.string()) + " ";
    }
    case DrawnBy::androidVD: {
        std::string text = "<resources>\n";
        for (const auto& [name, resource] : NativeSupport::androidTokenResourceNames(tokens.tokenMap))
            text += "  <color name=\"" + resource + "\">" + CodegenColors::androidColorLiteral(givenColour(tokens, name)) +
                    "</color>\n";
        const fs::path file = folder / "given_colors.xml";
        std::ofstream(file, std::ios::binary) << text << "</resources>\n";
        return " --colors " + shellQuote(file.string()) + " ";
    }
    case DrawnBy::flutter: return listed(FlutterTarget::tokenIdentifiers(tokens.tokenMap));
    case DrawnBy::swiftUIPath: return listed(SwiftUIPathTarget::tokenIdentifiers(tokens.tokenMap));
    // The blank matters, as it does at the end of the other returns: the single-file retry in
    // drawTargets appends its paths directly to this text.
    default: return " ";
    }
}

// The props that hand each token its given colour to a framework's components.
std::string givenProps(DrawnBy by, const TokenColours* tokens, const CodegenOptions& options)
{
    if (!tokens)
        return "{}";
    // React's identifiers are also what any other value of by would get, so call this for the
    // three component targets.
    const auto ids = by == DrawnBy::vueSFC        ? VueSFCTarget::tokenIdentifiers(options)
                     : by == DrawnBy::reactNative ? ReactNativeTarget::tokenIdentifiers(options)
                                                  : ReactTSXTarget::tokenIdentifiers(options);
    // An identifier brand given red yields {"brand":"#ff0000"}; a run without identifiers yields
    // an empty object.
    std::string json;
    for (const auto& [name, id] : ids)
        json += (json.empty() ? "" : ",") + NativeSupport::jsonString(id) + ":" +
                NativeSupport::jsonString(givenColour(*tokens, name));
    return "{" + json + "}";
}

// The file with each token's custom property set on its root, as a page that themes it sets them.
std::string withGivenVariables(std::string svg, const TokenColours& tokens, const CodegenOptions& options)
{
    // var() prefers a property that is set over its own fallback, so this rule makes the given
    // colours win over those written in the file, as in svg{--icon-brand:#ff0000;}.
    std::string sheet = "<style>svg{";
    for (const auto& [name, css] : WebSupport::cssTokenNames(tokens.tokenMap))
        sheet += WebSupport::cssCustomProperty(options.cssVarPrefix, css) + ":" + givenColour(tokens, name) + ";";
    sheet += "}</style>";
    const std::size_t open = svg.find("<svg");
    // A text without "<svg" passes npos on, so the one test below covers both a missing tag and an
    // unclosed one, and the text comes back unchanged. The first '>' counts as the end of the tag,
    // so the root's attribute values must not hold one.
    const std::size_t end = open == std::string::npos ? open : svg.find('>', open);
    if (end == std::string::npos)
        return svg;
    // A self-closed root has no content to hold the sheet, so its slash is dropped and a closing
    // tag is added.
    if (svg[end - 1] == '/')
        return svg.substr(0, end - 1) + ">" + sheet + "</svg>";
    return svg.insert(end + 1, sheet);
}

} // namespace

const std::vector<DrawnBy>& allDrawnBy()
{
    // Built once, on the first call, and the language makes that safe across threads. The
    // reference returned stays valid until the program ends.
    static const std::vector<DrawnBy> all = [] {
        std::vector<DrawnBy> out;
        for (const Row& r : kRows)
            out.push_back(r.by);
        return out;
    }();
    return all;
}

std::string_view drawnByName(DrawnBy by) { return rowOf(by).name; }

bool judgedBySilhouette(DrawnBy by) { return by == DrawnBy::sfSymbol; }

std::string walkedShapesSVG(const SVGDocument& document)
{
    std::vector<DrawableShape> shapes;
    try {
        shapes = ShapeWalker::shapes(document);
    } catch (const ShapeWalker::WalkError&) {
        // An empty string stands for a document the walk refuses, and drawTargets keeps it as an
        // empty drawing.
        return {};
    }
    // Drawn with dash arrays: a turned rectangle's dashes as geometry, as the targets that
    // write dash arrays draw it.
    if (auto split = NativeSupport::withTurnedRectanglesDashed(shapes))
        shapes = std::move(*split);
    const SVGViewBox box = document.resolvedViewBox().value_or(SVGViewBox{0, 0, 24, 24});
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"" + num(box.x) + " " + num(box.y) + " " +
                      num(box.width) + " " + num(box.height) + "\"";
    // Width and height are copied as the source wrote them, units included. A missing one stays
    // missing, so the result is sized by the same rules as the source.
    for (const char* size : {"width", "height"})
        if (const std::string* v = document.root ? document.root->findAttr(size) : nullptr)
            svg += std::string(" ") + size + "=\"" + escapedAttribute(*v) + "\"";
    svg += ">";
    // Gradients turn up while the paths are being written, so they are gathered apart and placed
    // ahead of the paths at the end.
    std::string defs, body;
    int ids = 0;
    for (const DrawableShape& s : shapes) {
        body += "<path d=\"" + pathData(s.commands) + "\" fill=\"" + paintValue(s.fill, defs, ids) + "\"";
        if (s.fillOpacity != 1)
            body += " fill-opacity=\"" + num(s.fillOpacity) + "\"";
        if (s.fillRule == FillRule::evenOdd)
            body += " fill-rule=\"evenodd\"";
        // An SVG path has no stroke unless told otherwise, so a shape without one gets none of
        // these attributes. Opacities of 1 and the non-zero fill rule are left out for the same
        // reason.
        if (s.stroke.kind != Paint::Kind::none) {
            body += " stroke=\"" + paintValue(s.stroke, defs, ids) + "\" stroke-width=\"" + num(s.strokeWidth) + "\"";
            if (s.strokeOpacity != 1)
                body += " stroke-opacity=\"" + num(s.strokeOpacity) + "\"";
            // Caps and joins not tested for here come out as butt and miter, SVG's own defaults.
            body += std::string(" stroke-linecap=\"") +
                    (s.strokeLineCap == LineCap::round ? "round" : s.strokeLineCap == LineCap::square ? "square" : "butt") +
                    "\" stroke-linejoin=\"" +
                    (s.strokeLineJoin == LineJoin::round ? "round" : s.strokeLineJoin == LineJoin::bevel ? "bevel" : "miter") +
                    "\" stroke-miterlimit=\"" + num(s.strokeMiterLimit) + "\"";
            // Dash array and offset are text rather than numbers, so they are escaped instead of
            // going through num.
            if (s.strokeDashArray)
                body += " stroke-dasharray=\"" + escapedAttribute(*s.strokeDashArray) + "\"";
            if (s.strokeDashOffset)
                body += " stroke-dashoffset=\"" + escapedAttribute(*s.strokeDashOffset) + "\"";
        }
        body += "/>";
    }
    if (!defs.empty())
        svg += "<defs>" + defs + "</defs>";
    return svg + body + "</svg>";
}

// Refusals and losses are looked up by basename, so the jobs need distinct ones. File names inside
// scratch are the same on each run, so two calls must not use one scratch folder at the same time.
TargetDrawings drawTargets(const std::vector<CodegenJob>& jobs, const std::vector<DrawnBy>& targets,
                           const fs::path& scratch, const TokenColours* tokens)
{
    TargetDrawings out;
    // Each slot exists from the start and is empty, so a target skipped below still has one entry
    // per job.
    out.drawings.assign(targets.size(), std::vector<TargetDrawing>(jobs.size()));
    // The walk has no kind and is left out here; asked for alone, it never starts the engine.
    std::vector<K> kinds;
    for (DrawnBy by : targets)
        if (rowOf(by).kind)
            kinds.push_back(*rowOf(by).kind);
    CodegenOptions options;
    options.colorMode = tokens ? CodegenColorMode::tokenBound : CodegenColorMode::frozen;
    if (tokens) {
        options.tokenMap = tokens->tokenMap;
        options.cssVarPrefix = "--icon-";
    }
    // The web route needs the barrel: it reads index.ts back to learn the components' names.
    options.emitBarrel = true;
    options.assetCatalogName = "Icons.xcassets";
    CodegenEngine::Preview preview;
    if (!kinds.empty())
        preview = CodegenEngine().preview(jobs, kinds, options, std::nullopt, false);
    // Refused icons have no output in any target; the others keep job order.
    std::set<std::string> refused;
    for (const CodegenError& e : preview.failures)
        refused.insert(e.file());
    // Maps a file's position to its job's index. With jobs a, b and c and b refused, kept is {0,
    // 2}, so the second file belongs to job 2.
    std::vector<std::size_t> kept;
    for (std::size_t i = 0; i < jobs.size(); ++i)
        if (!refused.count(jobs[i].basename))
            kept.push_back(i);
    // Keyed by target and icon. Several losses of one icon are joined as "first; second"; the
    // entry is empty at first, so no separator leads.
    std::map<std::pair<K, std::string>, std::string> losses;
    for (const CodegenWarning& w : preview.warnings)
        if (namesDrawingLoss(w))
            losses[{w.target, w.icon}] += (losses[{w.target, w.icon}].empty() ? "" : "; ") + w.loss();

    fs::create_directories(scratch);
    // Shared by all web targets in the loop: the toolchain is looked up and the outputs are
    // written for the first of them, and the later ones reuse the bundle.
    std::string toolchainWhy;
    std::optional<fs::path> toolchain;
    fs::path bundle;
    for (std::size_t t = 0; t < targets.size(); ++t) {
        const Row& row = rowOf(targets[t]);
        auto& drawings = out.drawings[t];
        if (!row.kind) {
            for (std::size_t i = 0; i < jobs.size(); ++i) {
                // A job without a document keeps its empty drawing.
                if (!jobs[i].document)
                    continue;
                drawings[i].svg = walkedShapesSVG(*jobs[i].document);
                // What every target that draws the walk's shapes names.
                try {
                    // The walk has no kind of its own, so this warning is built with Vue's, just
                    // to get the wording that the engine's warnings use.
                    if (WebSupport::drawsUnevenStroke(ShapeWalker::shapes(*jobs[i].document)))
                        drawings[i].lossNamed = CodegenWarning{K::vueSFC, "", CodegenWarning::Kind::unevenStroke, {}}.loss();
                } catch (const ShapeWalker::WalkError&) {
                }
                // Undrawn content is skipped by the same rule as in namesDrawingLoss, so the walk
                // and the engine's targets name losses alike.
                for (const CodegenLoss& loss : walkedShapeLosses(*jobs[i].document))
                    if (loss.reason != CodegenLoss::Reason::notDrawn)
                        drawings[i].lossNamed += (drawings[i].lossNamed.empty() ? "" : "; ") + loss.what;
            }
            continue;
        }
        for (std::size_t i = 0; i < jobs.size(); ++i)
            if (auto it = losses.find({*row.kind, jobs[i].basename}); it != losses.end())
                drawings[i].lossNamed = it->second;
        // The per-icon files, in job order.
        std::vector<const CodegenOutput*> files;
        // The preview holds the files of all requested targets together, so each row picks its own
        // by folder and extension.
        for (const CodegenOutput& o : preview.outputs) {
            if (!o.relativePath.starts_with(row.folder) || !o.relativePath.ends_with(row.extension))
                continue;
            if (row.by == DrawnBy::swiftUIAsset && o.relativePath.find(".imageset/") == std::string::npos)
                continue;
            if (row.by != DrawnBy::swiftUIAsset && row.folder.empty())
                continue;
            const std::string stem = fs::path(o.relativePath).stem().string();
            // These stems belong to files that serve the whole set, such as the barrel, and
            // counting them would break the match of files to icons. An icon whose file has such a
            // stem is skipped too and trips the count check below.
            if (stem == "Icons" || stem == "icons" || stem == "Tokens" || stem == "index" || stem == "Contents")
                continue;
            files.push_back(&o);
        }
        // Position is all that links a file to its icon, so one file too many or too few could put
        // drawings under the wrong icons. The whole target is given up instead.
        if (files.size() != kept.size()) {
            out.problems += std::string(row.name) + ": " + std::to_string(files.size()) + " files for " +
                            std::to_string(kept.size()) + " icons\n";
            continue;
        }
        if (row.converter) {
            // Takes the part before the first slash, so "android/res/drawable/" works in
            // scratch/android.
            const fs::path folder = scratch / std::string(row.folder.substr(0, row.folder.find('/')));
            fs::create_directories(folder);
            std::vector<std::string> pairs;
            for (std::size_t k = 0; k < files.size(); ++k) {
                const fs::path in = folder / ("out" + std::to_string(k)), back = folder / ("back" + std::to_string(k) + ".svg");
                std::ofstream(in, std::ios::binary) << files[k]->contents;
                // A result left from an earlier run must go first, or a failed conversion would be
                // read back below as if it had worked.
                fs::remove(back);
                pairs.push_back(shellQuote(in.string()) + " " + shellQuote(back.string()));
            }
            // The quotes around the tint are needed, since a shell takes a bare '#' at the start
            // of a word as a comment.
            const std::string tool = shellQuote(test::python()) + " " + shellQuote((fs::path(NORV_CODEGEN_TEST_DIR) / "tools" / row.converter).string()) +
                                     " --tint '#000000'" + (tokens ? givenTokenOptions(row.by, *tokens, folder) : " ");
            // All at once; one at a time when one of them stops the batch.
            std::string all;
            for (const std::string& p : pairs)
                all += " " + p;
            // The retry converts each pair again, including those the batch had finished, and
            // reports just the icons whose own run fails. If all of them succeed alone, the failed
            // batch leaves no problem behind.
            if (runCommand(tool + all).status != 0)
                for (std::size_t k = 0; k < pairs.size(); ++k)
                    if (const CommandResult r = runCommand(tool + pairs[k]); r.status != 0)
                        out.problems += std::string(row.name) + " " + jobs[kept[k]].basename + ": " + r.output.substr(0, 300) + "\n";
            for (std::size_t k = 0; k < files.size(); ++k) {
                try {
                    // An exception from reading leaves this drawing empty and the loop moves on to
                    // the next icon.
                    drawings[kept[k]].svg = readFile(folder / ("back" + std::to_string(k) + ".svg"));
                } catch (const std::exception&) {
                }
            }
            continue;
        }
        if (row.framework) {
            // A recorded reason also means the lookup has been tried, so the next web target does
            // not repeat it.
            if (!toolchain && toolchainWhy.empty()) {
                toolchain = webToolchain(toolchainWhy);
                if (toolchain) {
                    // The process id keeps test processes that share a toolchain out of each
                    // other's bundle. Leftovers under a reused id are cleared before writing.
                    bundle = *toolchain / "work" / ("judge-" + std::to_string(::getpid()));
                    std::error_code ec;
                    fs::remove_all(bundle, ec);
                    CodegenEngine::write(preview.outputs, bundle);
                }
            }
            if (!toolchain) {
                out.problems += std::string(row.name) + ": no toolchain: " + toolchainWhy + "\n";
                continue;
            }
            const fs::path rendered = bundle / ("rendered-" + std::string(row.framework));
            const CommandResult r =
                renderComponents(*toolchain, bundle, row.framework, rendered, givenProps(row.by, tokens, options));
            // A failed render is reported, but whatever files it did write are still read below.
            if (r.status != 0)
                out.problems += std::string(row.name) + ": " + r.output.substr(0, 2000) + "\n";
            // Renders are named after the components, so the barrel has to list them in job order
            // for names[k] to belong to kept[k]. The loop stops early if it lists fewer.
            const std::vector<std::string> names = barrelNames(bundle / std::string(row.folder) / "index.ts");
            for (std::size_t k = 0; k < kept.size() && k < names.size(); ++k) {
                try {
                    drawings[kept[k]].svg = readFile(rendered / (names[k] + ".svg"));
                } catch (const std::exception&) {
                }
            }
            continue;
        }
        // Targets with neither converter nor framework end up here: their files already are SVG
        // and need at most the variables set.
        for (std::size_t k = 0; k < files.size(); ++k)
            drawings[kept[k]].svg = tokens ? withGivenVariables(files[k]->contents, *tokens, options) : files[k]->contents;
    }
    // NORV_JUDGE_KEEP keeps the generated files for a look.
    if (!bundle.empty() && !std::getenv("NORV_JUDGE_KEEP")) {
        // With an error code the removal cannot throw, so a file that will not go does not cost
        // the caller the finished drawings.
        std::error_code ec;
        fs::remove_all(bundle, ec);
    }
    return out;
}

} // namespace norv::test
