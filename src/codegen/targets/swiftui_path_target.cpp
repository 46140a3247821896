// Target swiftUIPath: one SwiftUI view per icon drawing the shape walker's flattened shapes
// into a Canvas scaled from the view box, plus an optional Icons enumeration of factories.
#include "codegen/targets/swiftui_path_target.h"

#include "codegen/codegen_format.h"
#include "codegen/identifier.h"
#include "codegen/targets/native_support.h"
#include "codegen/targets/web_support.h"
#include "geometry/dash_pattern.h"
#include "geometry/gradient_resolver.h"

#include <cmath>
#include <set>

namespace norv {

namespace {

using WebSupport::number;
using WordSet = std::set<std::string, std::less<>>;

// Types the generated files use, and the SwiftUI, Foundation, standard library and Swift
// concurrency types an app module meets: a view of that name would shadow them in the whole
// module (Calendar.current or Task { } would stop compiling).
const WordSet& usedTypes()
{
    static const WordSet set{
        "Color", "Path", "View", "Canvas", "CGFloat", "CGPoint", "CGSize", "CGRect", "Gradient", "Icons",
        "StrokeStyle", "FillStyle", "Image", "Text", "Shape", "Double", "Int", "String", "Bool", "Float", "Any",
        "Self", "Type", "Protocol",
        // SwiftUI
        "AngularGradient", "Alert", "Alignment", "Angle", "Animation", "AnyShape", "AnyView", "App", "Axis",
        "Binding", "Button", "Capsule", "Circle", "ColorPicker", "ContainerRelativeShape", "ControlGroup",
        "DatePicker", "DisclosureGroup", "Divider", "Edge", "EdgeInsets", "Ellipse", "EllipticalGradient",
        "EmptyView", "Environment", "ForEach", "Form", "Font", "Gauge", "GeometryReader", "Grid", "GridRow",
        "Group", "GroupBox", "HStack", "Label", "LabeledContent", "Layout", "LazyHGrid", "LazyHStack",
        "LazyVGrid", "LazyVStack", "LinearGradient", "Link", "List", "Map", "Material", "Menu", "Namespace",
        "NavigationLink", "NavigationSplitView", "NavigationStack", "NavigationView", "OutlineGroup",
        "Picker", "ProgressView", "RadialGradient", "Rectangle", "RoundedRectangle", "Scene", "ScrollView",
        "Section", "SecureField", "Settings", "ShapeStyle", "Slider", "Spacer", "State", "Stepper", "Tab",
        "TabView", "Table", "TextEditor", "TextField", "TimelineView", "Toggle", "Transaction", "UnevenRoundedRectangle",
        "VStack", "ViewBuilder", "Window", "WindowGroup", "ZStack",
        "AnyTransition", "AsyncImage", "ButtonStyle", "Commands", "CommandGroup", "CommandMenu",
        "ContentUnavailableView", "DocumentGroup", "DragGesture", "EditButton", "EditMode", "EnvironmentObject",
        "EnvironmentValues", "FocusState", "FocusedValue", "Gesture", "GestureState", "HelpLink", "KeyEquivalent",
        "KeyPress", "KeyboardShortcut", "LongPressGesture", "MagnifyGesture", "Observable", "ObservedObject",
        "PasteButton", "PhaseAnimator", "PresentationDetent", "RenameButton", "RotateGesture", "ScenePhase",
        "ScrollViewReader", "SensoryFeedback", "ShareLink", "StateObject", "SubscriptionView", "TapGesture",
        "TextSelection", "ToolbarItem", "ToolbarItemGroup", "Transition", "UnitPoint", "ViewModifier",
        // Foundation
        "AffineTransform", "AttributedString", "Bundle", "ByteCountFormatter", "Calendar", "CharacterSet",
        "Codable", "DateComponents", "DateFormatter", "DateInterval", "Decimal", "Decoder", "Encoder", "Expression",
        "FileHandle", "FileManager", "Formatter", "Host", "IndexPath", "IndexSet", "JSONDecoder", "JSONEncoder",
        "JSONSerialization", "Locale", "Measurement", "Notification", "NotificationCenter", "NumberFormatter",
        "Operation", "OperationQueue", "PersonNameComponents", "Pipe", "Port", "Predicate", "Process",
        "ProcessInfo", "Progress", "PropertyListDecoder", "PropertyListEncoder", "RunLoop", "Scanner", "Selector",
        "SortDescriptor", "Stream", "Thread", "TimeZone", "Timer", "Unit", "URLComponents", "URLRequest",
        "URLSession", "UserDefaults",
        // The standard library
        "Array", "Character", "Collection", "Comparable", "Data", "Date", "Decodable", "Dictionary", "Encodable",
        "Equatable", "Error", "Hashable", "Hasher", "Identifiable", "Mirror", "Never", "Optional", "Range",
        "Result", "Sequence", "Set", "Substring", "URL", "UUID", "Unicode", "Void",
        // Swift concurrency
        "Actor", "AsyncSequence", "AsyncStream", "AsyncThrowingStream", "CancellationError", "CheckedContinuation",
        "Clock", "ContinuousClock", "Duration", "GlobalActor", "MainActor", "Sendable", "SuspendingClock", "Task",
        "TaskGroup", "TaskLocal", "TaskPriority", "ThrowingTaskGroup", "UnsafeContinuation"};
    return set;
}

// Names a token property may not take: the view's own members and initialiser parameters.
const WordSet& viewMembers()
{
    static const WordSet set{"size", "tint", "body", "context"};
    return set;
}

std::string point(double x, double y)
{
    return "CGPoint(x: " + number(x) + ", y: " + number(y) + ")";
}

std::string command(const PathCommand& c, const std::string& p)
{
    const auto& v = c.v;
    switch (c.kind) {
    case PathCommand::Kind::moveTo: return p + ".move(to: " + point(v[0], v[1]) + ")";
    case PathCommand::Kind::lineTo: return p + ".addLine(to: " + point(v[0], v[1]) + ")";
    case PathCommand::Kind::curveTo:
        return p + ".addCurve(to: " + point(v[4], v[5]) + ", control1: " + point(v[0], v[1]) +
               ", control2: " + point(v[2], v[3]) + ")";
    case PathCommand::Kind::quadTo:
        return p + ".addQuadCurve(to: " + point(v[2], v[3]) + ", control: " + point(v[0], v[1]) + ")";
    case PathCommand::Kind::close: break;
    }
    return p + ".closeSubpath()";
}

std::string stops(const std::vector<GradientStop>& list, double opacity, const CodegenOptions& options,
                  const std::map<std::string, std::string>& tokenIds)
{
    std::string out;
    for (std::size_t i = 0; i < list.size(); ++i) {
        out += (i ? ", " : "");
        const auto token = WebSupport::stopToken(list[i], options, tokenIds);
        out += "Gradient.Stop(color: " + (token ? *token : CodegenColors::swiftColorLiteral(list[i].hex));
        const double alpha = opacity * list[i].opacity;
        if (std::isfinite(alpha) && alpha < 1)
            out += ".opacity(" + number(alpha) + ")";
        out += ", location: " + number(list[i].offset) + ")";
    }
    return out;
}

// The matrix with every number exact: a context under it and a path mapped by its inverse
// must meet to the last bit, where three decimals moved shapes by a tenth of a unit.
std::string affine(const Affine2D& m)
{
    using NativeSupport::exactNumber;
    return "CGAffineTransform(a: " + exactNumber(m.a) + ", b: " + exactNumber(m.b) + ", c: " + exactNumber(m.c) +
           ", d: " + exactNumber(m.d) + ", tx: " + exactNumber(m.e) + ", ty: " + exactNumber(m.f) + ")";
}

// The shading of a paint; for a gradient `under` a matrix (elliptical or skewed), in the
// gradient's own coordinates.
std::optional<std::string> shading(const Paint& paint, double opacity, const CodegenOptions& options,
                                   const DrawableShape& shape, const std::map<std::string, std::string>& tokenIds,
                                   const std::optional<NativeSupport::GradientUnderMatrix>& under)
{
    const bool tint = options.colorMode == CodegenColorMode::singleTint;
    std::string expr;
    switch (paint.kind) {
    case Paint::Kind::none: return std::nullopt;
    case Paint::Kind::currentColor: expr = tint ? "tint" : "Color.primary"; break;
    case Paint::Kind::hex:
        expr = tint ? "tint" : CodegenColors::swiftColorLiteral(paint.hex);
        if (options.colorMode == CodegenColorMode::tokenBound)
            if (auto t = options.tokenMap.find(paint.hex); t != options.tokenMap.end())
                expr = tokenIds.at(t->second);
        break;
    case Paint::Kind::linearGradient: {
        const auto g = under ? under->linear : GradientResolver::resolveLinear(paint.linear, shape);
        return ".linearGradient(Gradient(stops: [" + stops(paint.linear.stops, opacity, options, tokenIds) +
               "]), startPoint: " +
               point(g.x1, g.y1) + ", endPoint: " + point(g.x2, g.y2) + ")";
    }
    case Paint::Kind::radialGradient: {
        const auto g = under ? under->radial : GradientResolver::resolveRadial(paint.radial, shape);
        return ".radialGradient(Gradient(stops: [" + stops(paint.radial.stops, opacity, options, tokenIds) +
               "]), center: " +
               point(g.cx, g.cy) + ", startRadius: 0, endRadius: " + number(g.r) + ")";
    }
    }
    if (opacity < 1)
        expr += ".opacity(" + number(opacity) + ")";
    return ".color(" + expr + ")";
}

// A stroke's dash pattern and how far into it each subpath starts, within one pattern's
// length (SVG wraps the offset so; a negative phase is not promised to).
struct Dashing {
    std::vector<double> pattern;
    double phase = 0;
};

// The shape's dashing; nullopt for a solid stroke, or one whose pattern or offset holds a
// unit or a percentage (noted as lost).
std::optional<Dashing> dashing(const DrawableShape& shape)
{
    if (!shape.strokeDashArray)
        return std::nullopt;
    auto pattern = DashPattern::parse(*shape.strokeDashArray);
    const auto offset = NativeSupport::dashOffset(shape);
    if (!pattern || !offset)
        return std::nullopt;
    const double phase = DashPattern::wrappedOffset(*pattern, *offset);
    return Dashing{std::move(*pattern), phase};
}

std::string strokeStyle(const DrawableShape& shape)
{
    std::string out = "StrokeStyle(lineWidth: " + number(shape.strokeWidth) + ", lineCap: ." +
                      std::string(rawValue(shape.strokeLineCap)) + ", lineJoin: ." +
                      std::string(rawValue(shape.strokeLineJoin)) + ", miterLimit: " +
                      number(shape.strokeMiterLimit);
    if (const auto dashes = dashing(shape)) {
        out += ", dash: [";
        for (std::size_t k = 0; k < dashes->pattern.size(); ++k)
            out += (k ? ", " : "") + number(dashes->pattern[k]);
        out += "]";
        if (dashes->phase != 0)
            out += ", dashPhase: " + number(dashes->phase);
    }
    return out + ")";
}

// The inverse of an invertible map (gradientMatrix() gives no singular one).
Affine2D inverse(const Affine2D& m)
{
    const double det = m.a * m.d - m.b * m.c;
    return {m.d / det, -m.b / det, -m.c / det, m.a / det, (m.c * m.f - m.d * m.e) / det, (m.b * m.e - m.a * m.f) / det};
}

// Draws a gradient that a Canvas shading cannot stretch or skew: a copy of the context takes
// its matrix, and the path (or the stroke's outline) is mapped back by the inverse, so the
// shape lands where it belongs and the gradient is drawn through the matrix. Both matrices
// are printed exactly, so that Swift's product of the two is the identity.
std::string transformedDrawing(const std::string& subject, const Affine2D& m, const std::string& shadingText,
                               const std::string& style)
{
    const std::string indent = "            ";
    return indent + "do {\n" + indent + "    var g = context\n" + indent + "    g.concatenate(" + affine(m) + ")\n" +
           indent + "    g.fill(" + subject + ".applying(" + affine(inverse(m)) + "), with: " + shadingText +
           ", style: " + style + ")\n" + indent + "}\n";
}

std::string emitIcon(const CodegenJob& job, const std::string& N, const CodegenOptions& options,
                     const std::map<std::string, std::string>& tokenIds, NativeSupport::Losses& losses)
{
    const auto walk = WebSupport::jobShapes(job);
    // A turned rectangle's dashes as geometry: its renderer would dash it as no rectangle.
    const auto split = NativeSupport::withTurnedRectanglesDashed(walk->shapes);
    const std::vector<DrawableShape>& shapes = split ? *split : walk->shapes;
    const SVGViewBox box = job.document ? WebSupport::viewBoxOr24(*job.document) : SVGViewBox{0, 0, 24, 24};

    const std::vector<std::pair<std::string, std::string>> tokens = WebSupport::usedTokens(shapes, options, tokenIds);
    const std::string W = number(box.width);
    std::string text = "// @generated by Norv \xE2\x80\x94 do not edit\nimport SwiftUI\n\n";
    text += "public struct " + N + ": View {\n";
    std::string params, body;
    if (options.colorMode == CodegenColorMode::singleTint) {
        text += "    public var tint: Color\n    public var size: CGFloat\n";
        params = "tint: Color = Color.primary, size: CGFloat = " + W;
        body = "        self.tint = tint; self.size = size\n";
    } else {
        for (const auto& [id, hex] : tokens) {
            text += "    public var " + id + ": Color\n";
            params += id + ": Color = " + CodegenColors::swiftColorLiteral(hex) + ", ";
            body += "        self." + id + " = " + id + "\n";
        }
        text += "    public var size: CGFloat\n";
        params += "size: CGFloat = " + W;
        body += "        self.size = size\n";
    }
    text += "\n    public init(" + params + ") {\n" + body + "    }\n\n";
    text += "    public var body: some View {\n        Canvas { context, size in\n";
    text += "            let viewBoxW: CGFloat = " + W + "\n";
    text += "            let viewBoxH: CGFloat = " + number(box.height) + "\n";
    text += "            let sx = size.width / viewBoxW\n            let sy = size.height / viewBoxH\n";
    text += "            context.scaleBy(x: sx, y: sy)\n";
    if (box.x != 0 || box.y != 0)
        text += "            context.translateBy(x: " + number(-box.x) + ", y: " + number(-box.y) + ")\n";
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        const auto& shape = shapes[i];
        const std::string p = "p" + std::to_string(i);
        text += "\n            var " + p + " = Path()\n";
        for (const auto& c : shape.commands)
            text += "            " + command(c, p) + "\n";
        NativeSupport::noteShapeLosses(shape, {true, false}, losses);
        // Plain numbers that make no pattern are solid in SVG too.
        if (shape.strokeDashArray && !dashing(shape) && NativeSupport::strokes(shape) &&
            (DashPattern::parse(*shape.strokeDashArray) || !DashPattern::isPlainNumbers(*shape.strokeDashArray)))
            losses.note(CodegenWarning::Kind::strokeDashes);
        const std::string fillStyle = shape.fillRule == FillRule::evenOdd ? "FillStyle(eoFill: true)" : "FillStyle()";
        const auto fillUnder = NativeSupport::gradientUnderMatrix(shape.fill, shape);
        if (auto s = shading(shape.fill, shape.fillOpacity, options, shape, tokenIds, fillUnder))
            text += fillUnder ? transformedDrawing(p, fillUnder->matrix, *s, fillStyle)
                              : "            context.fill(" + p + ", with: " + *s + ", style: " + fillStyle + ")\n";
        const auto strokeUnder = NativeSupport::gradientUnderMatrix(shape.stroke, shape);
        if (auto s = shading(shape.stroke, shape.strokeOpacity, options, shape, tokenIds, strokeUnder))
            text += strokeUnder ? transformedDrawing(p + ".strokedPath(" + strokeStyle(shape) + ")", strokeUnder->matrix,
                                                     *s, "FillStyle()")
                                : "            context.stroke(" + p + ", with: " + *s + ", style: " +
                                      strokeStyle(shape) + ")\n";
    }
    text += "        }\n        .frame(width: size, height: size)\n    }\n}";
    return text;
}

} // namespace

std::vector<std::string> SwiftUIPathTarget::viewNames(const std::vector<CodegenJob>& jobs)
{
    return NativeSupport::typeNames(jobs, {}, {&Identifier::swiftReserved(), &usedTypes()});
}

std::map<std::string, std::string> SwiftUIPathTarget::tokenIdentifiers(const CodegenTokenMap& tokenMap)
{
    return NativeSupport::tokenIdentifiers(tokenMap, {}, "token",
                                           {&Identifier::swiftReserved(), &usedTypes(), &viewMembers()});
}

std::vector<CodegenOutput> SwiftUIPathTarget::emit(const std::vector<CodegenJob>& jobs,
                                                   const CodegenOptions& options) const
{
    std::vector<CodegenWarning> warnings;
    return emitWithWarnings(jobs, options, warnings);
}

std::vector<CodegenOutput> SwiftUIPathTarget::emitWithWarnings(const std::vector<CodegenJob>& jobs,
                                                               const CodegenOptions& options,
                                                               std::vector<CodegenWarning>& warnings) const
{
    const auto names = viewNames(jobs);
    const auto tokenIds = tokenIdentifiers(options.tokenMap);
    std::vector<CodegenOutput> outputs;
    outputs.reserve(jobs.size() + 1);
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        NativeSupport::Losses losses(kind(), jobs[i].basename);
        outputs.push_back(
            {"swiftui-path/" + names[i] + ".swift", emitIcon(jobs[i], names[i], options, tokenIds, losses), true});
        losses.appendTo(warnings);
    }
    if (options.emitBarrel && !jobs.empty()) {
        std::string text = "// @generated by Norv \xE2\x80\x94 do not edit\nimport SwiftUI\n\npublic enum Icons {\n";
        // Factory names are the view names with a lower-case first letter; two views that
        // only differ there cannot exist (names are distinct ignoring case). A name without
        // a lower-case form (_1F3A8) names the factory too, so the body builds the return
        // type with ".init()" rather than calling the name, which would be the factory itself.
        for (const auto& n : names) {
            std::string fn = NativeSupport::lowerFirst(n);
            fn = Identifier::sanitized(fn, Identifier::swiftReserved());
            text += "    public static func " + fn + "() -> " + n + " { .init() }\n";
        }
        text += "}";
        outputs.push_back({"swiftui-path/Icons.swift", std::move(text), true});
    }
    return outputs;
}

} // namespace norv
