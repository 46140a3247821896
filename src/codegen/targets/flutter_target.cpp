// Target flutter: one Dart file per icon with a StatelessWidget sizing itself and a private
// CustomPainter replaying the shape walker's flattened shapes; an optional barrel library.
#include "codegen/targets/flutter_target.h"

#include "codegen/codegen_format.h"
#include "codegen/identifier.h"
#include "codegen/targets/native_support.h"
#include "codegen/targets/web_support.h"
#include "geometry/gradient_resolver.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>

namespace norv {

namespace {

using WebSupport::number;
using WordSet = std::set<std::string, std::less<>>;

const WordSet& dartReserved()
{
    static const WordSet set{
        "abstract", "as",       "assert",   "async",     "await",    "base",     "break",   "case",     "catch",
        "class",    "const",    "continue", "covariant", "default",  "deferred", "do",      "dynamic",  "else",
        "enum",     "export",   "extends",  "extension", "external", "factory",  "false",   "final",    "finally",
        "for",      "Function", "get",      "hide",      "if",       "implements", "import", "in",      "interface",
        "is",       "late",     "library",  "mixin",     "new",      "null",     "of",      "on",       "operator",
        "part",     "required", "rethrow",  "return",    "sealed",   "set",      "show",    "static",   "super",
        "switch",   "sync",     "this",     "throw",     "true",     "try",      "type",    "typedef",  "var",
        "void",     "when",     "while",    "with",      "yield"};
    return set;
}

// Types of dart:core, dart:async, dart:ui and Flutter's material, widgets, animation,
// painting and services libraries: a class of that name makes every use of theirs ambiguous
// wherever the icon is imported beside them.
// Dart takes ASCII names only, and a leading "_" would make a class or a named parameter
// private to its file, so unusable by the app.
constexpr NativeSupport::NameRules kDartNames{Identifier::Charset::ascii, true};

const WordSet& flutterTypes()
{
    static const WordSet set{"Color",    "Colors",        "Path",          "Paint",      "Canvas",     "Size",
                             "Offset",   "Widget",        "StatelessWidget", "CustomPainter", "CustomPaint",
                             "SizedBox", "BuildContext",  "Icons",         "Icon",       "Image",      "Text",
                             "Container", "StrokeCap",    "StrokeJoin",    "PaintingStyle", "PathFillType",
                             "Key",      "State",         "Object",        "String",     "List",       "Map",
                             "Set",      "Gradient",      "Shader",        "Rect",       "Radius",     "Border",
                             "Material", "Theme",         "Scaffold",      "Null",       "Never",      "Type",
                             "Symbol",   "Record",        "Future",        "Stream",     "Iterable",   "Duration",
                             "DateTime", "Uri",           "Error",         "Exception",  "Enum",       "Function",
                             // More of dart:core
                             "BigInt", "Comparable", "Deprecated", "Expando", "Finalizer", "Invocation", "Iterator",
                             "Match", "Pattern", "RegExp", "Runes", "Sink", "StackTrace", "Stopwatch", "StringBuffer",
                             "WeakReference",
                             // Widgets and Material widgets that apps use beside the icons
                             "AboutDialog", "ActionChip", "Align", "AlertDialog", "AnimatedContainer", "AppBar",
                             "AspectRatio", "Autocomplete", "BackButton", "Badge", "Banner", "BottomAppBar",
                             "BottomNavigationBar", "BottomSheet", "Builder", "ButtonBar", "Card", "Center",
                             "Checkbox", "CheckboxListTile", "Chip", "ChoiceChip", "CircleAvatar",
                             "CircularProgressIndicator", "ClipOval", "ClipPath", "ClipRRect", "ClipRect", "CloseButton",
                             "Column", "ConstrainedBox", "DataTable", "DecoratedBox", "Dialog", "Directionality",
                             "Dismissible", "Divider", "Draggable", "Drawer", "DropdownButton", "DropdownMenu",
                             "ElevatedButton", "Expanded", "ExpansionTile", "FilledButton", "FilterChip", "FittedBox",
                             "Flex", "Flexible", "FloatingActionButton", "Flow", "FocusScope", "Form", "FormField",
                             "GestureDetector", "GridTile", "GridView", "Hero", "IconButton", "IgnorePointer", "Ink",
                             "InkWell", "InputChip", "LinearProgressIndicator", "ListBody", "ListTile", "ListView",
                             "MaterialApp", "MenuAnchor", "MenuBar", "Navigator", "NavigationBar", "NavigationDrawer",
                             "NavigationRail", "Offstage", "Opacity", "OutlinedButton", "Overlay", "Padding", "Page",
                             "PageView", "Placeholder", "PopupMenuButton", "Positioned", "Radio", "RadioListTile",
                             "RefreshIndicator", "RichText", "Route", "Row", "SafeArea", "Scrollbar", "SearchBar",
                             "SegmentedButton", "SelectableText", "SimpleDialog", "Slider", "SnackBar", "Spacer",
                             "Stack", "Step", "Stepper", "Switch", "SwitchListTile", "Tab", "TabBar", "TabBarView",
                             "Table", "TableRow", "TextButton", "TextField", "TextFormField", "TextSpan", "Title",
                             "ToggleButtons", "Tooltip", "Transform", "Visibility", "Wrap",
                             // More of widgets
                             "AbsorbPointer", "Action", "Actions", "AnimatedBuilder", "AnimatedOpacity",
                             "AnimatedSwitcher", "AutofillGroup", "Baseline", "BlockSemantics", "Directionality",
                             "DragTarget", "Element", "Focus", "FocusNode", "FocusScopeNode", "FutureBuilder",
                             "GlobalKey", "Hero", "IndexedStack", "InheritedWidget", "Intent", "KeyedSubtree",
                             "LayoutBuilder", "LimitedBox", "Listener", "Localizations", "MediaQuery", "MouseRegion",
                             "Notification", "NotificationListener", "ObjectKey", "Overlay", "OverlayEntry",
                             "RawImage", "RepaintBoundary", "Router", "Scrollable", "Semantics", "Shortcuts",
                             "SingleChildScrollView", "StatefulBuilder", "StatefulWidget", "StreamBuilder",
                             "Texture", "UniqueKey", "ValueKey", "ValueListenableBuilder", "Viewport",
                             // Material, more
                             "BottomSheet", "Feedback", "FloatingActionButtonLocation", "IconData", "ImageIcon",
                             "InkResponse", "MaterialBanner", "RangeSlider", "SearchAnchor", "TextTheme", "ThemeData",
                             "Typography",
                             // Animation, painting and the dart:ui types they export
                             "Animation", "AnimationController", "Brightness", "BoxDecoration", "BoxShadow",
                             "Alignment", "Axis", "Clip", "ColorTween", "Cubic", "Curve", "CurvedAnimation",
                             "Curves", "Decoration", "Interval", "Locale", "Matrix4", "RRect", "Shadow",
                             "Simulation", "TextDirection", "TextStyle", "Threshold", "Ticker", "Tween", "Velocity",
                             // Services
                             "AssetBundle", "Clipboard", "ClipboardData", "DeviceOrientation", "EventChannel",
                             "HapticFeedback", "HardwareKeyboard", "KeyEvent", "LogicalKeyboardKey",
                             "MethodChannel", "MouseCursor", "Orientation", "SystemChrome", "SystemMouseCursors",
                             "SystemNavigator", "SystemSound", "TextInput",
                             // dart:async
                             "Completer", "EventSink", "FutureOr", "StreamController", "StreamIterator", "StreamSink",
                             "StreamSubscription", "StreamTransformer", "StreamView", "TimeoutException", "Timer",
                             "Zone", "ZoneSpecification"};
    return set;
}

// Names a token field may not take: the widget's and painter's own members and the
// parameters its methods see.
const WordSet& memberNames()
{
    static const WordSet set{"size", "tint", "key", "build", "paint", "canvas", "old", "context", "child", "int",
                             "double", "num", "bool",
                             // Object's members
                             "hashCode", "runtimeType", "toString", "noSuchMethod",
                             // StatelessWidget's (Widget, DiagnosticableTree) members
                             "createElement", "debugDescribeChildren", "debugFillProperties", "toDiagnosticsNode",
                             "toStringDeep", "toStringShallow", "toStringShort",
                             // CustomPainter's (Listenable) members
                             "addListener", "removeListener", "hitTest", "semanticsBuilder",
                             "shouldRebuildSemantics", "shouldRepaint"};
    return set;
}

// Dart's Color takes the same 0xAARRGGBB literal as Compose's; const, so a widget can be.
std::string literal(const std::string& hex)
{
    return "const " + CodegenColors::composeColorLiteral(hex);
}

std::string offset(double x, double y)
{
    return "Offset(" + number(x) + ", " + number(y) + ")";
}

std::string exactOffset(double x, double y)
{
    return "Offset(" + NativeSupport::exactNumber(x) + ", " + NativeSupport::exactNumber(y) + ")";
}

// A stop's colour with its opacity times the paint's: a gradient shader ignores the
// paint colour, so the paint's opacity has to reach the stops.
std::string stopColour(const GradientStop& stop, double alpha, const CodegenOptions& options,
                       const std::map<std::string, std::string>& tokenIds)
{
    if (const auto token = WebSupport::stopToken(stop, options, tokenIds)) {
        const double opacity = stop.opacity * alpha;
        return std::isfinite(opacity) && opacity < 1 ? *token + ".withOpacity(" + number(std::max(0.0, opacity)) + ")"
                                                     : *token;
    }
    const int a = NativeSupport::alphaByte(stop.opacity * alpha);
    if (a == 255 || stop.hex.size() != 7)
        return literal(stop.hex);
    const auto channel = [&](std::size_t at) {
        return std::to_string(std::strtol(stop.hex.substr(at, 2).c_str(), nullptr, 16));
    };
    return "Color.fromARGB(" + std::to_string(a) + ", " + channel(1) + ", " + channel(3) + ", " + channel(5) + ")";
}

std::string stopLists(const std::vector<GradientStop>& stops, double alpha, const CodegenOptions& options,
                      const std::map<std::string, std::string>& tokenIds)
{
    std::string colours, offsets;
    for (std::size_t i = 0; i < stops.size(); ++i) {
        colours += (i ? ", " : "") + stopColour(stops[i], alpha, options, tokenIds);
        offsets += (i ? ", " : "") + number(stops[i].offset);
    }
    return "[" + colours + "], [" + offsets + "]";
}

// A Float64List of the 2-D map as Flutter's column-major 4 x 4 matrix. Written exactly: a
// gradient's own coordinates may lie far off, where a rounded entry moves it visibly.
std::string matrix4(const Affine2D& m)
{
    using NativeSupport::exactNumber;
    return "Float64List.fromList([" + exactNumber(m.a) + ", " + exactNumber(m.b) + ", 0, 0, " + exactNumber(m.c) +
           ", " + exactNumber(m.d) + ", 0, 0, 0, 0, 1, 0, " + exactNumber(m.e) + ", " + exactNumber(m.f) + ", 0, 1])";
}

// The shader of a gradient paint: its resolved geometry, or its own coordinates under its
// matrix when it is elliptical or skewed; a radial one from its focal point when that is
// off its centre.
std::string shader(const Paint& paint, const DrawableShape& shape, double alpha, const CodegenOptions& options,
                   const std::map<std::string, std::string>& tokenIds)
{
    const auto under = NativeSupport::gradientUnderMatrix(paint, shape);
    const std::string tail = under ? ", ui.TileMode.clamp, " + matrix4(under->matrix) : std::string();
    // Under a matrix the gradient keeps its own coordinates, written as exactly as the matrix.
    const auto point = [&](double x, double y) { return under ? exactOffset(x, y) : offset(x, y); };
    if (paint.kind == Paint::Kind::linearGradient) {
        const auto g = under ? under->linear : GradientResolver::resolveLinear(paint.linear, shape);
        return "ui.Gradient.linear(" + point(g.x1, g.y1) + ", " + point(g.x2, g.y2) + ", " +
               stopLists(paint.linear.stops, alpha, options, tokenIds) + tail + ")";
    }
    const auto& r = paint.radial;
    const auto g = under ? under->radial : GradientResolver::resolveRadial(r, shape);
    std::string text = "ui.Gradient.radial(" + point(g.cx, g.cy) + ", " +
                       (under ? NativeSupport::exactNumber(g.r) : number(g.r)) + ", " +
                       stopLists(r.stops, alpha, options, tokenIds);
    if (r.fx != r.cx || r.fy != r.cy)
        text += ", ui.TileMode.clamp, " + (under ? matrix4(under->matrix) : std::string("null")) + ", " +
                point(g.fx, g.fy);
    else
        text += tail;
    return text + ")";
}

std::optional<std::string> flutterPaint(const Paint& paint, const CodegenOptions& options, double alpha, bool stroke,
                                        const DrawableShape& shape, const std::map<std::string, std::string>& tokenIds)
{
    std::string suffix = "..style = PaintingStyle.fill";
    if (stroke) {
        suffix = "..style = PaintingStyle.stroke..strokeWidth = " + number(shape.strokeWidth) + "..strokeCap = StrokeCap." +
                 std::string(rawValue(shape.strokeLineCap)) + "..strokeJoin = StrokeJoin." +
                 std::string(rawValue(shape.strokeLineJoin));
        if (shape.strokeMiterLimit != 4)
            suffix += "..strokeMiterLimit = " + number(shape.strokeMiterLimit);
    }
    const bool tint = options.colorMode == CodegenColorMode::singleTint;
    std::string expr;
    switch (paint.kind) {
    case Paint::Kind::none: return std::nullopt;
    case Paint::Kind::currentColor:
        // Only the single-tint widget has a tint; elsewhere current colour is SVG's default, black.
        expr = tint ? "tint" : "const Color(0xFF000000)";
        break;
    case Paint::Kind::hex:
        expr = tint ? "tint" : literal(paint.hex);
        if (options.colorMode == CodegenColorMode::tokenBound)
            if (auto t = options.tokenMap.find(paint.hex); t != options.tokenMap.end())
                expr = tokenIds.at(t->second);
        break;
    case Paint::Kind::linearGradient:
    case Paint::Kind::radialGradient:
        return "Paint()..shader = " + shader(paint, shape, alpha, options, tokenIds) + suffix;
    }
    if (alpha < 1)
        expr += ".withOpacity(" + number(alpha) + ")";
    return "Paint()..color = " + expr + suffix;
}

std::string pathStatements(const std::string& P, const std::vector<PathCommand>& commands, bool evenOdd)
{
    std::string out = "    final " + P + " = Path();\n";
    if (evenOdd)
        out += "    " + P + ".fillType = PathFillType.evenOdd;\n";
    for (const auto& c : commands) {
        const auto& v = c.v;
        switch (c.kind) {
        case PathCommand::Kind::moveTo: out += "    " + P + ".moveTo(" + number(v[0]) + ", " + number(v[1]) + ");\n"; break;
        case PathCommand::Kind::lineTo: out += "    " + P + ".lineTo(" + number(v[0]) + ", " + number(v[1]) + ");\n"; break;
        case PathCommand::Kind::curveTo:
            out += "    " + P + ".cubicTo(" + number(v[0]) + ", " + number(v[1]) + ", " + number(v[2]) + ", " +
                   number(v[3]) + ", " + number(v[4]) + ", " + number(v[5]) + ");\n";
            break;
        case PathCommand::Kind::quadTo:
            out += "    " + P + ".quadraticBezierTo(" + number(v[0]) + ", " + number(v[1]) + ", " + number(v[2]) +
                   ", " + number(v[3]) + ");\n";
            break;
        case PathCommand::Kind::close: out += "    " + P + ".close();\n"; break;
        }
    }
    return out;
}

std::string emitIcon(const CodegenJob& job, const std::string& C, const CodegenOptions& options,
                     const std::map<std::string, std::string>& tokenIds, NativeSupport::Losses& losses)
{
    const auto walk = WebSupport::jobShapes(job);
    const std::vector<DrawableShape>& shapes = walk->shapes;
    const SVGViewBox box = job.document ? WebSupport::viewBoxOr24(*job.document) : SVGViewBox{0, 0, 24, 24};
    const bool tint = options.colorMode == CodegenColorMode::singleTint;

    const std::vector<std::pair<std::string, std::string>> tokens = WebSupport::usedTokens(shapes, options, tokenIds);

    // The shape blocks first: the imports depend on what they use.
    std::string blocks;
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        const auto& shape = shapes[i];
        const std::string P = "p" + std::to_string(i);
        NativeSupport::noteShapeLosses(shape, {true, true}, losses);
        const auto fill = flutterPaint(shape.fill, options, shape.fillOpacity, false, shape, tokenIds);
        const auto stroke = flutterPaint(shape.stroke, options, shape.strokeOpacity, true, shape, tokenIds);
        // A Paint has no dash pattern: a dashed stroke strokes its dashes as a path of their own.
        const auto dashes = stroke ? NativeSupport::dashedStroke(shape, losses) : std::nullopt;
        if (i)
            blocks += "\n";
        if (fill || !dashes)
            blocks += pathStatements(P, shape.commands, shape.fillRule == FillRule::evenOdd);
        if (fill)
            blocks += "    canvas.drawPath(" + P + ", " + *fill + ");\n";
        if (dashes) {
            blocks += pathStatements(P + "Dashes", *dashes, false);
            blocks += "    canvas.drawPath(" + P + "Dashes, " + *stroke + ");\n";
        } else if (stroke) {
            blocks += "    canvas.drawPath(" + P + ", " + *stroke + ");\n";
        }
    }

    std::string text = "// @generated by Norv \xE2\x80\x94 do not edit\n";
    if (blocks.find("Float64List.fromList(") != std::string::npos)
        text += "import 'dart:typed_data';\n";
    text += "import 'dart:ui' as ui;\nimport 'package:flutter/material.dart';\n\n";
    text += "class " + C + " extends StatelessWidget {\n  final double size;\n";
    std::string params = "this.size = " + number(box.width);
    std::string args, painterFields, painterParams, repaint;
    if (tint) {
        text += "  final Color tint;\n";
        params += ", this.tint = const Color(0xFF000000)";
        args = "tint: tint";
        painterFields = "  final Color tint;";
        painterParams = "{required this.tint}";
        repaint = "      old.tint != tint";
    } else {
        for (std::size_t i = 0; i < tokens.size(); ++i) {
            const auto& [id, hex] = tokens[i];
            text += "  final Color " + id + ";\n";
            params += ", this." + id + " = " + literal(hex);
            args += (i ? ", " : "") + id + ": " + id;
            painterFields += (i ? "\n" : "") + std::string("  final Color ") + id + ";";
            painterParams += (i ? ", " : "{") + std::string("required this.") + id;
            repaint += (i ? " || " : "      ") + std::string("old.") + id + " != " + id;
        }
        if (!tokens.empty())
            painterParams += "}";
        else
            repaint = "      false";
    }
    text += "\n  const " + C + "({super.key, " + params + "});\n\n";
    text += "  @override\n  Widget build(BuildContext context) => SizedBox(\n        width: size,\n        height: size,\n"
            "        child: CustomPaint(\n          painter: _" + C + "Painter(" + args + "),\n        ),\n      );\n}\n\n";
    text += "class _" + C + "Painter extends CustomPainter {\n" + painterFields + "\n\n";
    text += "  _" + C + "Painter(" + painterParams + ");\n\n";
    text += "  @override\n  void paint(Canvas canvas, Size size) {\n";
    text += "    canvas.scale(size.width / " + number(box.width) + ", size.height / " + number(box.height) + ");\n";
    if (box.x != 0 || box.y != 0)
        text += "    canvas.translate(" + number(-box.x) + ", " + number(-box.y) + ");\n";
    else
        text += "\n";
    text += blocks;
    text += "  }\n\n  @override\n  bool shouldRepaint(covariant _" + C + "Painter old) =>\n" + repaint + ";\n}";
    return text;
}

} // namespace

std::vector<std::string> FlutterTarget::fileNames(const std::vector<CodegenJob>& jobs)
{
    std::vector<std::string> names;
    for (const auto& job : jobs) {
        std::string name = Identifier::codeSnakeCase(job.basename, Identifier::Charset::ascii);
        if (name.find_first_not_of('_') == std::string::npos)
            name = "icon" + name;
        if (name == "icons")
            name += "_";
        names.push_back(Identifier::fitted(Identifier::deviceSafe(name)));
    }
    return Identifier::uniqued(names);
}

std::vector<std::string> FlutterTarget::classNames(const std::vector<CodegenJob>& jobs)
{
    return NativeSupport::typeNames(jobs, kDartNames, {&dartReserved(), &flutterTypes()});
}

std::map<std::string, std::string> FlutterTarget::tokenIdentifiers(const CodegenTokenMap& tokenMap)
{
    return NativeSupport::tokenIdentifiers(tokenMap, kDartNames, "color",
                                           {&dartReserved(), &flutterTypes(), &memberNames()});
}

std::vector<CodegenOutput> FlutterTarget::emit(const std::vector<CodegenJob>& jobs, const CodegenOptions& options) const
{
    std::vector<CodegenWarning> warnings;
    return emitWithWarnings(jobs, options, warnings);
}

std::vector<CodegenOutput> FlutterTarget::emitWithWarnings(const std::vector<CodegenJob>& jobs,
                                                           const CodegenOptions& options,
                                                           std::vector<CodegenWarning>& warnings) const
{
    const auto files = fileNames(jobs);
    const auto classes = classNames(jobs);
    const auto tokenIds = tokenIdentifiers(options.tokenMap);
    std::vector<CodegenOutput> outputs;
    std::string barrel = "// @generated by Norv \xE2\x80\x94 do not edit";
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        NativeSupport::Losses losses(kind(), jobs[i].basename);
        outputs.push_back(
            {"flutter/" + files[i] + ".dart", emitIcon(jobs[i], classes[i], options, tokenIds, losses), true});
        losses.appendTo(warnings);
        barrel += "\nexport '" + files[i] + ".dart';";
    }
    if (options.emitBarrel && !jobs.empty())
        outputs.push_back({"flutter/icons.dart", std::move(barrel), true});
    return outputs;
}

} // namespace norv
