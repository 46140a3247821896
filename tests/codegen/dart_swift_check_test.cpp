// Dart and Swift have no toolchain on the build machine, so the generated Flutter and SwiftUI
// files are checked mechanically: brackets balance outside strings and comments, every
// number literal has a form the language reads, and every name the files declare stays
// out of the language's keywords and the members and types it would collide with. Run over
// the shared icons, the native fixtures and the names corpus, in every colour mode.
#include "names_corpus.h"
#include "native_fixtures.h"
#include "web_toolchain_support.h"

#include "codegen/codegen_engine.h"
#include "document/svg_parser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <string_view>

namespace norv {
namespace {

using Words = std::set<std::string>;

// Dart's reserved words and built-in identifiers (neither can name a class), and the
// contextual words that break a field name in a constructor or an async body.
const Words kDartKeywords{
    "abstract", "as", "assert", "async", "await", "base", "break", "case", "catch", "class", "const", "continue",
    "covariant", "default", "deferred", "do", "dynamic", "else", "enum", "export", "extends", "extension", "external",
    "factory", "false", "final", "finally", "for", "Function", "get", "hide", "if", "implements", "import", "in",
    "interface", "is", "late", "library", "mixin", "new", "null", "of", "on", "operator", "part", "required",
    "rethrow", "return", "sealed", "set", "show", "static", "super", "switch", "sync", "this", "throw", "true", "try",
    "type", "typedef", "var", "void", "when", "while", "with", "yield"};

// Members a field of the widget (StatelessWidget) or its painter (CustomPainter) would
// override with a field of another type.
const Words kDartMembers{"hashCode", "runtimeType", "toString", "noSuchMethod", "key", "build", "createElement",
                         "debugFillProperties", "toDiagnosticsNode", "toStringShort", "toStringShallow",
                         "toStringDeep", "debugDescribeChildren", "addListener", "removeListener", "hitTest", "paint",
                         "shouldRepaint", "semanticsBuilder", "shouldRebuildSemantics"};

// Names an app's file imports beside the icons' barrel: material, widgets, services,
// dart:async and dart:core; a class of the same name makes each use of it ambiguous.
const Words kDartTypes{"Card", "Chip", "Checkbox", "Tooltip", "Badge", "Divider", "Switch", "Table", "Icon", "Icons",
                       "Color", "Colors", "Path", "Paint", "Canvas", "Size", "Offset", "Widget", "Text", "Image",
                       "Object", "String", "List", "Map", "Set", "Symbol", "Type", "Future", "Stream", "Key",
                       // widgets
                       "Router", "Route", "Navigator", "Overlay", "Focus", "FocusNode", "Notification", "Element",
                       "Listener", "Action", "Actions", "Intent", "Shortcuts", "Title", "Banner", "Hero", "Form",
                       "Semantics", "Texture", "Viewport", "Visibility", "Opacity", "Transform", "Flow", "Wrap",
                       // animation and painting
                       "Animation", "AnimationController", "Tween", "Curve", "Curves", "Interval", "Ticker",
                       "Shadow", "BoxShadow", "Gradient", "Border", "Alignment", "Axis", "Radius", "Rect",
                       "Brightness", "Locale", "TextStyle",
                       // services
                       "Clipboard", "HapticFeedback", "SystemSound", "SystemChrome", "DeviceOrientation",
                       "Orientation", "MethodChannel",
                       // dart:async and dart:core
                       "Timer", "Zone", "Completer", "StreamController", "StreamSubscription", "Duration",
                       "DateTime", "Uri", "Stopwatch", "Error", "Exception"};

// Swift's keywords, contextual keywords included.
const Words kSwiftKeywords{
    "associatedtype", "class", "deinit", "enum", "extension", "fileprivate", "func", "import", "init", "inout",
    "internal", "let", "open", "operator", "private", "precedencegroup", "protocol", "public", "rethrows", "static",
    "struct", "subscript", "typealias", "var", "break", "case", "catch", "continue", "default", "defer", "do",
    "else", "fallthrough", "for", "guard", "if", "in", "repeat", "return", "throw", "switch", "where", "while",
    "Any", "as", "false", "is", "nil", "self", "Self", "super", "throws", "true", "try", "await", "async", "some",
    "any", "consume", "copy", "discard", "each", "borrowing", "consuming", "actor", "_"};

// SwiftUI, Foundation, standard library and concurrency types a view of the same name would
// shadow in the app's module (Calendar.current or Task { } would stop compiling).
const Words kSwiftTypes{"Circle", "Rectangle", "Label", "Link", "List", "Menu", "Group", "Map", "Table", "Button",
                        "Color", "Path", "View", "Canvas", "Image", "Text", "Shape", "Gradient", "Font", "Array",
                        "String", "Int", "Double", "Set", "Icons",
                        // Foundation
                        "Calendar", "Date", "TimeZone", "Locale", "Timer", "Notification", "NotificationCenter",
                        "Bundle", "Data", "URL", "UUID", "Measurement", "Unit", "Progress", "Operation", "Thread",
                        "Predicate", "Decimal", "IndexPath", "FileManager", "UserDefaults", "Formatter",
                        // SwiftUI
                        "Animation", "Transaction", "Environment", "Binding", "State", "Toggle", "Slider", "Picker",
                        "Gauge", "Form", "Section", "Spacer", "Divider", "Grid", "Tab", "Window", "Scene",
                        "Settings", "Alert", "Angle", "Edge", "Alignment", "Axis", "Material", "Capsule",
                        "Ellipse", "Gesture", "Transition", "KeyboardShortcut",
                        // the standard library and Swift concurrency
                        "Clock", "ContinuousClock", "SuspendingClock", "Duration", "Task", "TaskGroup",
                        "MainActor", "AsyncStream", "Result", "Error", "Never", "Optional", "Character", "Mirror"};

enum class Language { dart, swift };

// The text with string literals and comments blanked (line breaks kept), so the checks
// below see code only.
std::string codeOnly(const std::string& text)
{
    std::string out = text;
    for (std::size_t i = 0; i < out.size();) {
        if (out.compare(i, 2, "//") == 0) {
            while (i < out.size() && out[i] != '\n')
                out[i++] = ' ';
        } else if (out.compare(i, 2, "/*") == 0) {
            const std::size_t end = out.find("*/", i + 2);
            const std::size_t stop = end == std::string::npos ? out.size() : end + 2;
            for (; i < stop; ++i)
                if (out[i] != '\n')
                    out[i] = ' ';
        } else if (out[i] == '"' || out[i] == '\'') {
            const char quote = out[i];
            out[i++] = ' ';
            while (i < out.size() && out[i] != quote && out[i] != '\n') {
                if (out[i] == '\\' && i + 1 < out.size())
                    out[i++] = ' ';
                out[i++] = ' ';
            }
            if (i < out.size() && out[i] == quote)
                out[i++] = ' ';
        } else {
            ++i;
        }
    }
    return out;
}

// Whether `literal` is a number the languages read: digits, an optional fraction with
// digits on both sides of the point, an optional exponent; or hexadecimal with 0x.
bool numberLiteral(std::string_view literal)
{
    const auto digits = [&](std::size_t& i, bool hex) {
        const std::size_t from = i;
        while (i < literal.size() && (hex ? std::isxdigit(static_cast<unsigned char>(literal[i]))
                                          : std::isdigit(static_cast<unsigned char>(literal[i]))))
            ++i;
        return i > from;
    };
    std::size_t i = 0;
    if (literal.starts_with("0x") && (i = 2, digits(i, true)) && i == literal.size())
        return true;
    i = 0;
    if (!digits(i, false))
        return false;
    if (i < literal.size() && literal[i] == '.' && !(++i, digits(i, false)))
        return false;
    if (i < literal.size() && (literal[i] == 'e' || literal[i] == 'E')) {
        ++i;
        if (i < literal.size() && (literal[i] == '+' || literal[i] == '-'))
            ++i;
        if (!digits(i, false))
            return false;
    }
    return i == literal.size();
}

// The matches std::sregex_iterator finds of `pattern`, which begins with the literal
// `word`: the pattern is only tried where the word stands (the regex engine is slow on
// megabytes of generated code).
std::vector<std::smatch> matches(const std::string& code, const std::string& word, const std::regex& pattern)
{
    std::vector<std::smatch> out;
    for (std::size_t at = code.find(word); at != std::string::npos;) {
        std::smatch m;
        const auto flags = std::regex_constants::match_continuous |
                           (at > 0 ? std::regex_constants::match_prev_avail : std::regex_constants::match_default);
        if (std::regex_search(code.begin() + static_cast<std::ptrdiff_t>(at), code.end(), m, pattern, flags)) {
            const std::size_t end = at + static_cast<std::size_t>(m.length(0));
            out.push_back(std::move(m));
            at = code.find(word, std::max(end, at + 1));
        } else {
            at = code.find(word, at + 1);
        }
    }
    return out;
}

// The problems of one file, each "what: where".
std::vector<std::string> problems(const std::string& text, Language language)
{
    std::vector<std::string> found;
    const std::string code = codeOnly(text);

    std::string stack;
    for (char c : code) {
        if (c == '(' || c == '[' || c == '{')
            stack += c;
        else if (c == ')' || c == ']' || c == '}') {
            const char open = c == ')' ? '(' : c == ']' ? '[' : '{';
            if (stack.empty() || stack.back() != open) {
                found.push_back(std::string("unbalanced ") + c);
                break;
            }
            stack.pop_back();
        }
    }
    if (!stack.empty())
        found.push_back("unclosed " + stack);

    // Number literals (numberLiteral); nothing else may start with a digit.
    for (std::size_t i = 0; i < code.size();) {
        const unsigned char c = static_cast<unsigned char>(code[i]);
        if (std::isalpha(c) || c == '_' || c == '$' || c >= 0x80) {
            std::size_t end = i;
            while (end < code.size() && (std::isalnum(static_cast<unsigned char>(code[end])) || code[end] == '_' ||
                                         code[end] == '$' || static_cast<unsigned char>(code[end]) >= 0x80))
                ++end;
            const std::string word = code.substr(i, end - i);
            if (word == "nan" || word == "inf" || word == "NaN" || word == "infinity")
                found.push_back("non-finite number " + word);
            i = end;
            continue;
        }
        const bool leadingPoint = c == '.' && i + 1 < code.size() && std::isdigit(static_cast<unsigned char>(code[i + 1])) &&
                                  (i == 0 || !(std::isalnum(static_cast<unsigned char>(code[i - 1])) || code[i - 1] == ')'));
        if (leadingPoint)
            found.push_back("number with a leading point near " + code.substr(i, 12));
        if (std::isdigit(c)) {
            std::size_t end = i;
            // A point followed by another (Dart's cascade "..") or by a name ends the literal.
            while (end < code.size() &&
                   (std::isalnum(static_cast<unsigned char>(code[end])) ||
                    (code[end] == '.' && !(end + 1 < code.size() && (code[end + 1] == '.' ||
                                                                     std::isalpha(static_cast<unsigned char>(code[end + 1]))))) ||
                    ((code[end] == '+' || code[end] == '-') && end > i &&
                     (code[end - 1] == 'e' || code[end - 1] == 'E') && code.compare(i, 2, "0x") != 0)))
                ++end;
            std::string literal = code.substr(i, end - i);
            // A member access on a literal ("24.dp" is Kotlin's; Swift and Dart have none here).
            if (!numberLiteral(literal))
                found.push_back("number literal " + literal);
            i = end;
            continue;
        }
        ++i;
    }

    // Declared names.
    const auto declared = [&](const std::string& word, const std::regex& pattern, const Words& forbidden,
                              const char* what) {
        for (const std::smatch& m : matches(code, word, pattern)) {
            const std::string name = m[1];
            if (forbidden.count(name))
                found.push_back(std::string(what) + " " + name);
            if (!name.empty() && std::isdigit(static_cast<unsigned char>(name[0])))
                found.push_back(std::string(what) + " starts with a digit: " + name);
        }
    };
    if (language == Language::dart) {
        static const std::regex klass(R"(\bclass\s+([^\s{]+))");
        static const std::regex field(R"(\bfinal\s+Color\s+([^\s;]+);)");
        declared("class", klass, kDartKeywords, "class named like a keyword");
        declared("class", klass, kDartTypes, "class named like a framework type");
        declared("final", field, kDartKeywords, "field named like a keyword");
        declared("final", field, kDartMembers, "field named like an inherited member");
        static const std::regex ascii(R"(\bclass\s+_?[A-Za-z][A-Za-z0-9_]*\s)");
        static const std::regex anyClass(R"(\bclass\s)");
        const std::size_t classes = matches(code, "class", anyClass).size();
        const std::size_t asciiClasses = matches(code, "class", ascii).size();
        if (classes != asciiClasses)
            found.push_back("class name that is not an ASCII identifier");
    } else {
        static const std::regex type(R"(\bstruct\s+([^\s:{]+))");
        static const std::regex property(R"(\bvar\s+([^\s:]+)\s*:)");
        static const std::regex function(R"(\bfunc\s+([^\s(]+)\()");
        static const std::regex constant(R"(\blet\s+([^\s:=]+)\s*=)");
        declared("struct", type, kSwiftKeywords, "type named like a keyword");
        declared("struct", type, kSwiftTypes, "type named like a framework type");
        declared("var", property, kSwiftKeywords, "property named like a keyword");
        declared("func", function, kSwiftKeywords, "function named like a keyword");
        declared("let", constant, kSwiftKeywords, "constant named like a keyword");
        // A factory whose body calls its own name calls itself.
        static const std::regex factory(R"(func\s+([^\s(]+)\(\)\s*->\s*[^\s{]+\s*\{([^}]*)\})");
        for (const std::smatch& m : matches(code, "func", factory))
            if (std::string(m[2]).find(std::string(m[1]) + "(") != std::string::npos)
                found.push_back("factory calls itself: " + std::string(m[1]));
    }
    return found;
}

TEST(DartSwiftCheck, TheCheckFindsWhatItLooksFor)
{
    const struct {
        const char* text;
        Language language;
        const char* problem; // the start of the first problem, or "" for none
    } cases[] = {
        {"class A { void f() { g(\"(\"); } } // )", Language::dart, ""},
        {"class A { void f() { g(); }", Language::dart, "unclosed"},
        {"class A { f(x]; }", Language::dart, "unbalanced"},
        {"x = Offset(.5, 1);", Language::dart, "number with a leading point"},
        {"x = Offset(5., 1);", Language::dart, "number literal"},
        {"x = Offset(1e, 1);", Language::dart, "number literal"},
        {"x = Offset(nan, 1);", Language::dart, "non-finite"},
        {"x = Offset(1.5e-3, 0xFF000000);", Language::dart, ""},
        {"class Card extends StatelessWidget {}", Language::dart, "class named like a framework type"},
        {"class A {\n  final Color hashCode;\n}", Language::dart, "field named like an inherited member"},
        {"class café {}", Language::dart, "class name that is not"},
        {"public struct Circle: View {}", Language::swift, "type named like a framework type"},
        {"public var await: Color", Language::swift, "property named like a keyword"},
        {"public static func _1F3A8() -> _1F3A8 { _1F3A8() }", Language::swift, "factory calls itself"},
        {"public static func _1F3A8() -> _1F3A8 { .init() }", Language::swift, ""},
        {"p0.move(to: CGPoint(x: 0.5, y: 2))", Language::swift, ""},
    };
    for (const auto& c : cases) {
        const auto found = problems(c.text, c.language);
        if (std::string(c.problem).empty())
            EXPECT_TRUE(found.empty()) << c.text << ": " << found.front();
        else {
            ASSERT_FALSE(found.empty()) << c.text;
            EXPECT_EQ(found.front().rfind(c.problem, 0), 0u) << c.text << ": " << found.front();
        }
    }
}

CodegenJob job(const std::string& name, const std::string& svg)
{
    return {name, std::make_shared<SVGDocument>(SVGParser().parse(svg))};
}

std::string hexColour(std::size_t n)
{
    char hex[24];
    std::snprintf(hex, sizeof hex, "#%06zx", n);
    return hex;
}

// The shared icons, and the names corpus as icons with a gradient and a fill and a stroke
// of colours of their own, which the corpus names as tokens.
std::vector<CodegenJob> corpusJobs()
{
    std::vector<CodegenJob> jobs = test::sharedIconJobs();
    jobs.insert(jobs.end(), test::nativeFixtureJobs().begin(), test::nativeFixtureJobs().end());
    const auto& names = test::awkwardNames();
    for (std::size_t i = 0; i < names.size(); ++i)
        jobs.push_back(job(names[i],
                           R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><defs><linearGradient id="l"><stop stop-color="#fff"/><stop offset="1" stop-color="#000" stop-opacity=".5"/></linearGradient></defs>)~"
                           R"~(<rect width="10" height="10" fill="url(#l)"/><path d="M0 0h4v4z" fill=")~" +
                               hexColour(i + 1) + R"~("/><path d="M1 1h2" stroke=")~" + hexColour(i + 1 + names.size()) +
                               R"~(" stroke-width=".5"/></svg>)~"));
    return jobs;
}

CodegenTokenMap corpusTokens()
{
    CodegenTokenMap map = test::awkwardTokenMap();
    const auto& names = test::awkwardNames();
    for (std::size_t i = 0; i < names.size(); ++i) {
        map[hexColour(i + 1)] = names[i];
        map[hexColour(i + 1 + names.size())] = names[(i + 7) % names.size()];
    }
    return map;
}

TEST(DartSwiftCheck, FlutterAndSwiftUIFilesPassForTheSharedIconsAndTheNamesCorpus)
{
    const auto jobs = corpusJobs();
    const CodegenEngine engine;
    std::size_t files = 0;
    std::vector<std::string> failures;
    for (auto mode : {CodegenColorMode::frozen, CodegenColorMode::singleTint, CodegenColorMode::tokenBound}) {
        const CodegenOptions options{mode, corpusTokens(), "--icon-", IdentifierStyle::automatic, true,
                                     "Icons.xcassets"};
        const auto outputs =
            engine.preview(jobs, {CodegenTargetKind::flutter, CodegenTargetKind::swiftUIPath, CodegenTargetKind::swiftUIAsset},
                           options, std::nullopt, false).outputs;
        for (const auto& output : outputs) {
            const std::string& path = output.relativePath;
            const bool dart = path.size() > 5 && path.compare(path.size() - 5, 5, ".dart") == 0;
            const bool swift = path.size() > 6 && path.compare(path.size() - 6, 6, ".swift") == 0;
            if (!dart && !swift)
                continue;
            ++files;
            for (const auto& p : problems(output.contents, dart ? Language::dart : Language::swift))
                if (failures.size() < 40)
                    failures.push_back(path + ": " + p);
        }
    }
    EXPECT_GT(files, jobs.size() * 2);
    std::string list;
    for (const auto& f : failures)
        list += "\n  " + f;
    EXPECT_TRUE(failures.empty()) << list;
}

} // namespace
} // namespace norv
