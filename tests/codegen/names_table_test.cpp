// Awkward names through every target's naming rules: what each target calls a name that
// would not compile, would shadow a framework or global name, or cannot be a file on some
// platform, as tables; and that every name of the corpus ends up as a short, distinct name
// in every target (escaping loops end by construction).
#include "names_corpus.h"

#include "codegen/codegen_engine.h"
#include "codegen/dtcg_importer.h"
#include "codegen/id_prefix.h"
#include "codegen/identifier.h"
#include "codegen/targets/compose_target.h"
#include "codegen/targets/flutter_target.h"
#include "codegen/targets/react_native_target.h"
#include "codegen/targets/react_tsx_target.h"
#include "codegen/targets/swiftui_path_target.h"
#include "codegen/targets/vue_sfc_target.h"
#include "document/svg_parser.h"

#include <gtest/gtest.h>

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <set>

namespace norv {
namespace {

// A single solid fill is enough where only names matter. It must stay free of gradients, because
// the Vue test below expects no useId import for this drawing.
const std::string kRed = R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><path d="M0 0h4v4z" fill="#F00"/></svg>)~";

// Parses the drawing afresh on every call, so two jobs never share a document even when they are
// built from the same text.
CodegenJob job(const std::string& name, const std::string& svg = kRed)
{
    return {name, std::make_shared<SVGDocument>(SVGParser().parse(svg))};
}

// The values are matched to the fields of CodegenOptions by position, so reordering those fields
// changes their meaning here. The last one is the asset catalogue's folder, which the expected
// swiftUIAsset paths start with.
CodegenOptions tokenOptions(CodegenTokenMap tokens)
{
    return {CodegenColorMode::tokenBound, std::move(tokens), "--icon-", IdentifierStyle::automatic, true,
            "Icons.xcassets"};
}

// The identifier a target gives one token name.
std::string tokenIdentifier(CodegenTargetKind kind, const std::string& token)
{
    // The map holds just this token, so no second name can force a number onto the result and what
    // comes back is the target's escaping alone. The lookup with at throws when a target leaves
    // the token out, which fails the test instead of comparing an empty string.
    const CodegenTokenMap map{{"#ff0000", token}};
    switch (kind) {
    case CodegenTargetKind::reactTSX: return ReactTSXTarget::tokenIdentifiers(tokenOptions(map)).at(token);
    case CodegenTargetKind::reactNative: return ReactNativeTarget::tokenIdentifiers(tokenOptions(map)).at(token);
    case CodegenTargetKind::vueSFC: return VueSFCTarget::tokenIdentifiers(tokenOptions(map)).at(token);
    case CodegenTargetKind::flutter: return FlutterTarget::tokenIdentifiers(map).at(token);
    case CodegenTargetKind::compose: return ComposeTarget::tokenIdentifiers(map).at(token);
    case CodegenTargetKind::swiftUIPath: return SwiftUIPathTarget::tokenIdentifiers(map).at(token);
    // Kinds without a case here give an empty identifier, so a table row for one of them would
    // fail until a case is added above.
    default: return {};
    }
}

TEST(NamesTable, TokenIdentifiers)
{
    using K = CodegenTargetKind;
    // Each row ties a token to one target because the same name fares differently by language:
    // $brand stays as it is in React but loses its dollar sign in Vue. An underscore is appended
    // even to a name that ends in underscores, so __proto__ ends in three.
    struct Case {
        K kind;
        const char* token;
        const char* identifier;
    } cases[] = {
        // Vue reserves props starting with "$"; appending "_" never helps there.
        {K::vueSFC, "$brand", "brand"},
        {K::vueSFC, "$", "dollarSign"},
        {K::vueSFC, "$$x", "x"},
        {K::vueSFC, "onClick", "onClick_"},
        {K::vueSFC, "uid", "uid_"},
        // A prop named like an Object.prototype member reads the prototype's when left out.
        {K::vueSFC, "__proto__", "__proto___"},
        {K::reactTSX, "__proto__", "__proto___"},
        {K::reactTSX, "toString", "toString_"},
        {K::reactTSX, "valueOf", "valueOf_"},
        {K::reactTSX, "hasOwnProperty", "hasOwnProperty_"},
        {K::reactTSX, "$brand", "$brand"},
        {K::reactNative, "toLocaleString", "toLocaleString_"},
        {K::reactNative, "isPrototypeOf", "isPrototypeOf_"},
        // Dart: fields named like the widget's or the painter's inherited members.
        {K::flutter, "createElement", "createElement_"},
        {K::flutter, "build", "build_"},
        {K::flutter, "key", "key_"},
        {K::flutter, "hashCode", "hashCode_"},
        {K::flutter, "addListener", "addListener_"},
        {K::flutter, "hitTest", "hitTest_"},
        {K::flutter, "noSuchMethod", "noSuchMethod_"},
        // Kotlin letters exclude combining marks and joiners: such names are transliterated.
        {K::compose, "\xE0\xA4\xB9\xE0\xA4\xBF\xE0\xA4\xA8\xE0\xA5\x8D\xE0\xA4\xA6\xE0\xA5\x80", "hindi"},
        {K::compose, "a\xE2\x80\x8D" "b", "aB"},
        {K::compose, "caf\xC3\xA9", "caf\xC3\xA9"},
        // Swift's contextual keywords.
        {K::swiftUIPath, "await", "await_"},
        {K::swiftUIPath, "async", "async_"},
        {K::swiftUIPath, "some", "some_"},
        {K::swiftUIPath, "consume", "consume_"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tokenIdentifier(c.kind, c.token), c.identifier) << rawValue(c.kind) << " " << c.token;
}

// The path of the first output of a target for one icon.
std::string firstPath(CodegenTargetKind kind, const std::string& basename)
{
    // The icon is emitted alone and with an empty token map, so its path shows the naming rule
    // without any effect of neighbours. Contents.json files are passed over because they describe
    // an asset catalogue and do not carry the icon's name.
    const auto outputs = makeCodegenTarget(kind)->emit({job(basename)}, tokenOptions({}));
    for (const auto& o : outputs)
        if (o.relativePath.find("Contents.json") == std::string::npos)
            return o.relativePath;
    // Reached when a target gives nothing but Contents.json files; the empty path then shows up as
    // a mismatch in the calling test.
    return {};
}

TEST(NamesTable, FileAndTypeNames)
{
    using K = CodegenTargetKind;
    // The underscore goes before the extension, since Windows reserves nul.svg just as it does
    // nul. Where a target makes a folder for the icon, the folder and the file inside it both
    // carry the mark. Android needs none for con, because its ic_ prefix already makes the name a
    // different one. Only a real .svg ending is dropped here: arrow.left keeps left.
    struct Case {
        K kind;
        const char* basename;
        const char* path;
    } cases[] = {
        // Globals a module-scope component would shadow (compiled code uses Object, Symbol…).
        {K::reactTSX, "object", "react/Object_.tsx"},
        {K::reactTSX, "array", "react/Array_.tsx"},
        {K::reactTSX, "symbol", "react/Symbol_.tsx"},
        {K::reactTSX, "promise", "react/Promise_.tsx"},
        {K::reactNative, "map", "react-native/Map_.tsx"},
        // SwiftUI types an app names: a view so called shadows them in the whole module.
        {K::swiftUIPath, "circle", "swiftui-path/Circle_.swift"},
        {K::swiftUIPath, "rectangle", "swiftui-path/Rectangle_.swift"},
        {K::swiftUIPath, "label", "swiftui-path/Label_.swift"},
        {K::swiftUIPath, "link", "swiftui-path/Link_.swift"},
        {K::swiftUIPath, "list", "swiftui-path/List_.swift"},
        {K::swiftUIPath, "menu", "swiftui-path/Menu_.swift"},
        {K::swiftUIPath, "group", "swiftui-path/Group_.swift"},
        {K::swiftUIPath, "map", "swiftui-path/Map_.swift"},
        {K::swiftUIPath, "table", "swiftui-path/Table_.swift"},
        // A dotted base name keeps every part.
        {K::reactTSX, "arrow.left", "react/ArrowLeft.tsx"},
        {K::vueSFC, "arrow.left", "vue/ArrowLeft.vue"},
        {K::compose, "arrow.left", "compose/ArrowLeft.kt"},
        {K::flutter, "arrow.left", "flutter/arrow_left.dart"},
        {K::swiftUIPath, "arrow.left", "swiftui-path/ArrowLeft.swift"},
        {K::cssVarSVG, "arrow.left", "svg/arrow-left.svg"},
        {K::cssVarSVG, "arrow.left.svg", "svg/arrow-left.svg"},
        // Names Windows keeps for devices, in every target's file names.
        {K::cssVarSVG, "con", "svg/con_.svg"},
        {K::reactTSX, "nul", "react/Nul_.tsx"},
        {K::vueSFC, "aux", "vue/Aux_.vue"},
        {K::flutter, "con", "flutter/con_.dart"},
        {K::flutter, "NUL", "flutter/nul_.dart"},
        {K::compose, "con", "compose/Con_.kt"},
        {K::compose, "com1", "compose/Com1_.kt"},
        {K::swiftUIPath, "prn", "swiftui-path/Prn_.swift"},
        {K::sfSymbol, "nul", "sfsymbols/nul_.symbolset/nul_.svg"},
        {K::swiftUIAsset, "aux", "Icons.xcassets/aux_.imageset/aux_.svg"},
        {K::androidVD, "con", "android/res/drawable/ic_con.xml"},
        {K::cssVarSVG, "console", "svg/console.svg"},
        // Kotlin: a name with combining marks is transliterated, not cut.
        {K::compose, "\xE0\xA4\xB9\xE0\xA4\xBF\xE0\xA4\xA8\xE0\xA5\x8D\xE0\xA4\xA6\xE0\xA5\x80", "compose/Hindi.kt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(firstPath(c.kind, c.basename), c.path) << rawValue(c.kind) << " " << c.basename;
}

TEST(NamesTable, FlutterClassesAvoidMaterialWidgets)
{
    // Only the closing underscore is checked, not the whole class name, so this test holds as long
    // as each of these widget names is escaped in some way that ends in one.
    for (const char* name : {"card", "chip", "checkbox", "tooltip", "badge", "divider", "switch"}) {
        const auto classes = FlutterTarget::classNames({job(name)});
        // Stops the test before the index below when the target does not give exactly one class
        // for the one job.
        ASSERT_EQ(classes.size(), 1u);
        EXPECT_EQ(classes[0].back(), '_') << name << " → " << classes[0];
    }
}

// Icon names found in real libraries that name a type an app module meets beside the icons:
// a SwiftUI view called Calendar or Task shadows Foundation's and Swift's in the whole
// module; a Flutter class called Router makes every use of widgets' Router ambiguous.
TEST(NamesTable, TypeNamesStayClearOfThePlatformsTypes)
{
    // The two columns are independent, as each platform has its own types: router is free in
    // SwiftUI and taken in Flutter, task the other way round. Only a whole name counts as a clash,
    // so map-pin becomes MapPin in both although map alone is escaped for SwiftUI.
    const struct {
        const char* name;
        const char* swiftUI; // the view
        const char* flutter; // the class
    } cases[] = {
        {"calendar", "Calendar_", "Calendar"},
        {"clock", "Clock_", "Clock"},
        {"timer", "Timer_", "Timer_"},
        {"task", "Task_", "Task"},
        {"notification", "Notification_", "Notification_"},
        {"router", "Router", "Router_"},
        {"animation", "Animation_", "Animation_"},
        {"brightness", "Brightness", "Brightness_"},
        {"focus", "Focus", "Focus_"},
        {"locale", "Locale_", "Locale_"},
        {"bundle", "Bundle_", "Bundle"},
        {"duration", "Duration_", "Duration_"},
        {"progress", "Progress_", "Progress"},
        {"element", "Element", "Element_"},
        {"listener", "Listener", "Listener_"},
        {"route", "Route", "Route_"},
        {"overlay", "Overlay", "Overlay_"},
        {"title", "Title", "Title_"},
        {"banner", "Banner", "Banner_"},
        {"shadow", "Shadow", "Shadow_"},
        {"clipboard", "Clipboard", "Clipboard_"},
        {"stream", "Stream_", "Stream_"},
        {"zone", "Zone", "Zone_"},
        {"completer", "Completer", "Completer_"},
        {"predicate", "Predicate_", "Predicate"},
        {"thread", "Thread_", "Thread"},
        {"unit", "Unit_", "Unit"},
        {"gesture", "Gesture_", "Gesture"},
        {"toolbar", "Toolbar", "Toolbar"},
        {"map-pin", "MapPin", "MapPin"},
    };
    for (const auto& c : cases) {
        // Each name is passed as the only job, so an underscore in the result can come only from
        // the reserved names and not from two icons competing for one name.
        EXPECT_EQ(SwiftUIPathTarget::viewNames({job(c.name)}).at(0), c.swiftUI) << c.name;
        EXPECT_EQ(FlutterTarget::classNames({job(c.name)}).at(0), c.flutter) << c.name;
    }
}

// Names long enough to pass a file system's 255 bytes are shortened to fit before anything is
// written: the start of the name, then a hash of the whole that keeps it the same from run
// to run and apart from every other long name.
TEST(NamesTable, LongNamesAreShortenedToFit)
{
    // The two inputs reach the limit in different ways: 50 times Icon is 200 bytes of ASCII that
    // grows further when words are joined with separators, while 60 CJK characters are 180 bytes
    // that form one word without case.
    std::string icons, cjk;
    for (int i = 0; i < 50; ++i)
        icons += "Icon";
    for (int i = 0; i < 30; ++i)
        cjk += "\xE6\xBC\xA2\xE5\xAD\x97"; // 漢字: 60 CJK characters
    // A CJK character here takes three bytes in UTF-8, so 54 bytes are 18 whole characters. The
    // rows below keep at most 55 bytes before the separator and the eight hash digits; a
    // nineteenth character would end at byte 57, so it is dropped whole and never cut in the
    // middle.
    const std::string cjk18 = cjk.substr(0, 54); // the 18 that stay
    // The hash depends on the name as the target spells it, so the Icon rows differ between kebab,
    // snake and Pascal case. The CJK name reads the same in kebab and Pascal case, and those rows
    // share 23f11769. The digits are pinned because a different hash would rename the files users
    // already generated.
    const struct {
        CodegenTargetKind kind;
        std::string basename;
        std::string path; // the first output's
    } cases[] = {
        {CodegenTargetKind::cssVarSVG, icons, "svg/icon-icon-icon-icon-icon-icon-icon-icon-icon-icon-icon-709757c6.svg"},
        {CodegenTargetKind::reactTSX, icons, "react/IconIconIconIconIconIconIconIconIconIconIconIconIconIco_cdd7bad1.tsx"},
        {CodegenTargetKind::reactNative, icons, "react-native/IconIconIconIconIconIconIconIconIconIconIconIconIconIco_cdd7bad1.tsx"},
        {CodegenTargetKind::vueSFC, icons, "vue/IconIconIconIconIconIconIconIconIconIconIconIconIconIco_cdd7bad1.vue"},
        {CodegenTargetKind::flutter, icons, "flutter/icon_icon_icon_icon_icon_icon_icon_icon_icon_icon_icon_52d9d6b8.dart"},
        {CodegenTargetKind::swiftUIAsset, icons, "Icons.xcassets/icon-icon-icon-icon-icon-icon-icon-icon-icon-icon-icon-709757c6.imageset/icon-icon-icon-icon-icon-icon-icon-icon-icon-icon-icon-709757c6.svg"},
        {CodegenTargetKind::swiftUIPath, icons, "swiftui-path/IconIconIconIconIconIconIconIconIconIconIconIconIconIco_cdd7bad1.swift"},
        {CodegenTargetKind::sfSymbol, icons, "sfsymbols/icon-icon-icon-icon-icon-icon-icon-icon-icon-icon-icon-709757c6.symbolset/icon-icon-icon-icon-icon-icon-icon-icon-icon-icon-icon-709757c6.svg"},
        {CodegenTargetKind::compose, icons, "compose/IconIconIconIconIconIconIconIconIconIconIconIconIconIco_cdd7bad1.kt"},
        {CodegenTargetKind::androidVD, icons, "android/res/drawable/ic_icon_icon_icon_icon_icon_icon_icon_icon_icon_icon_ic_74552f6d.xml"},
        {CodegenTargetKind::cssVarSVG, cjk, "svg/" + cjk18 + "-23f11769.svg"},
        {CodegenTargetKind::reactTSX, cjk, "react/" + cjk18 + "_23f11769.tsx"},
        {CodegenTargetKind::reactNative, cjk, "react-native/" + cjk18 + "_23f11769.tsx"},
        {CodegenTargetKind::vueSFC, cjk, "vue/" + cjk18 + "_23f11769.vue"},
        {CodegenTargetKind::flutter, cjk, "flutter/han_zi_han_zi_han_zi_han_zi_han_zi_han_zi_han_zi_han_zi_77c8b618.dart"},
        {CodegenTargetKind::swiftUIAsset, cjk, "Icons.xcassets/" + cjk18 + "-23f11769.imageset/" + cjk18 + "-23f11769.svg"},
        {CodegenTargetKind::swiftUIPath, cjk, "swiftui-path/" + cjk18 + "_23f11769.swift"},
        {CodegenTargetKind::sfSymbol, cjk, "sfsymbols/" + cjk18 + "-23f11769.symbolset/" + cjk18 + "-23f11769.svg"},
        {CodegenTargetKind::compose, cjk, "compose/" + cjk18 + "_23f11769.kt"},
        {CodegenTargetKind::androidVD, cjk, "android/res/drawable/ic_han_zi_han_zi_han_zi_han_zi_han_zi_han_zi_han_zi_han_7d3171e5.xml"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(firstPath(c.kind, c.basename), c.path) << rawValue(c.kind) << " " << c.basename;

    // Every target: each name within the bound, each path apart from the others, twice the same.
    std::vector<CodegenJob> jobs{job(icons), job(icons + "2"), job(cjk), job(cjk + "\xE5\xAD\x97"), job(icons)};
    // The jobs built above differ only near their ends, past the point where names are cut, so the
    // hash alone has to keep them apart. The last job repeats the first exactly, which also puts
    // the numbering of equal names to the test.
    for (CodegenTargetKind kind : allCodegenTargetKinds()) {
        const auto outputs = makeCodegenTarget(kind)->emit(jobs, tokenOptions({}));
        // A fresh target given the same jobs must return equal outputs; this catches names that
        // depend on state left in a target or on an unstable order.
        EXPECT_EQ(outputs, makeCodegenTarget(kind)->emit(jobs, tokenOptions({}))) << rawValue(kind);
        std::set<std::string> folded;
        for (const auto& output : outputs) {
            // Paths are compared by their folded key, because two that differ only in case would
            // overwrite each other on a file system that ignores case.
            EXPECT_TRUE(folded.insert(Identifier::foldedKey(output.relativePath)).second)
                << rawValue(kind) << ": " << output.relativePath;
            // Walks the path part by part: each round measures the text up to the next slash and
            // then erases it, so svg/a.svg is checked as svg and then as a.svg, the latter after
            // the loop. The 16 spare bytes leave room for an extension such as .symbolset, which
            // takes 10, and for a number on a repeated name.
            std::string rest = output.relativePath;
            for (std::size_t slash; (slash = rest.find('/')) != std::string::npos; rest.erase(0, slash + 1))
                EXPECT_LE(slash, Identifier::kMaxNameBytes + 16) << rawValue(kind) << ": " << output.relativePath;
            EXPECT_LE(rest.size(), Identifier::kMaxNameBytes + 16) << rawValue(kind) << ": " << output.relativePath;
        }
    }
    // Type names have no extension, so the allowance shrinks to two bytes, enough for a suffix
    // such as _2 on the repeated job.
    for (CodegenTargetKind kind : {CodegenTargetKind::swiftUIPath, CodegenTargetKind::compose, CodegenTargetKind::flutter})
        for (const auto& name : kind == CodegenTargetKind::swiftUIPath ? SwiftUIPathTarget::viewNames(jobs)
                                : kind == CodegenTargetKind::compose   ? ComposeTarget::iconNames(jobs)
                                                                       : FlutterTarget::classNames(jobs))
            EXPECT_LE(name.size(), Identifier::kMaxNameBytes + 2) << rawValue(kind) << ": " << name;
}

TEST(NamesTable, SwiftUIFactoryAlwaysNamesTheType)
{
    // Names without a lower-case form (twemoji file names) name the factory and the view alike.
    const auto outputs = SwiftUIPathTarget().emit({job("1f3a8"), job("arrow")}, tokenOptions({}));
    // The file that lists all icons is expected last in the outputs; the assertion that follows
    // confirms it by name before its text is searched.
    const std::string& icons = outputs.back().contents;
    ASSERT_NE(outputs.back().relativePath.find("Icons.swift"), std::string::npos);
    // The return type has to be written out because the body is only .init(), which Swift resolves
    // from that type. Spelling the call as _1F3A8() could mean the function itself, as function
    // and view share the name.
    EXPECT_NE(icons.find("public static func _1F3A8() -> _1F3A8 { .init() }"), std::string::npos) << icons;
    EXPECT_NE(icons.find("public static func arrow() -> Arrow { .init() }"), std::string::npos) << icons;
}

TEST(NamesTable, VueGradientIdsBelongToTheInstance)
{
    // One source gradient is used as a fill by the first shape and as a stroke by the second. The
    // component is expected to define it once for each use, as g0Fill and g1Stroke, so a single id
    // in the drawing becomes two in the output.
    const std::string gradient =
        R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><defs><linearGradient id="l"><stop stop-color="#fff"/><stop offset="1" stop-color="#000"/></linearGradient></defs>)~"
        R"~(<rect width="10" height="10" fill="url(#l)"/><path d="M0 0h2v2z" fill="none" stroke="url(#l)"/></svg>)~";
    const auto outputs = VueSFCTarget().emit({job("a", gradient), job("b", gradient)}, tokenOptions({}));
    // Both icons come from the same drawing and must pass the same checks, so their id endings are
    // equal; only the uid in front keeps the instances apart on a page.
    for (std::size_t i = 0; i < 2; ++i) {
        const std::string& vue = outputs[i].contents;
        EXPECT_NE(vue.find("import { useId } from 'vue';"), std::string::npos) << vue;
        // Matches the first 20 characters of the shared declarations directly after autoId, which
        // pins the order: that code reads autoId, so the constant has to be declared before it.
        EXPECT_NE(vue.find("const autoId = useId();\n" + IdPrefix::tsDeclarations("").substr(0, 20)), std::string::npos) << vue;
        EXPECT_NE(vue.find("<linearGradient :id=\"uid + '-g0Fill'\""), std::string::npos) << vue;
        EXPECT_NE(vue.find(":fill=\"'url(#' + uid + '-g0Fill)'\""), std::string::npos) << vue;
        EXPECT_NE(vue.find(":stroke=\"'url(#' + uid + '-g1Stroke)'\""), std::string::npos) << vue;
        // No id is written as a fixed text any more.
        EXPECT_EQ(vue.find(" id=\""), std::string::npos) << vue;
        // Neither search can hit the bound forms: a bound id is written with a colon before it,
        // and a bound reference puts the uid between the hash sign and the g.
        EXPECT_EQ(vue.find("url(#g"), std::string::npos) << vue;
    }
    // Without gradients nothing is imported.
    EXPECT_EQ(VueSFCTarget().emit({job("c")}, tokenOptions({}))[0].contents.find("useId"), std::string::npos);
}

// How style-dictionary's name transforms fold a key into a variable name: words of letters
// (any script) and ASCII digits, case dropped, everything else gone.
std::string styleDictionaryFold(const std::string& key)
{
    const auto text = icu::UnicodeString::fromUTF8(key);
    icu::UnicodeString kept;
    // Steps by whole code points and not by UTF-16 units, so an emoji stored as a surrogate pair
    // is looked at once, as one character.
    for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1)) {
        const UChar32 c = text.char32At(i);
        // Combining marks, symbols and letter-like numbers are not letters to ICU, so a key such
        // as the Roman numeral twelve folds to nothing, and __proto__ folds to proto.
        if ((c >= '0' && c <= '9') || u_isalpha(c))
            kept.append(c);
    }
    std::string out;
    kept.toLower().toUTF8String(out);
    return out;
}

TEST(NamesTable, DTCGKeysStayDistinctUnderTokenPipelines)
{
    // The map is keyed by colour, so each name needs a colour of its own or it would replace an
    // earlier one. The counter gives #000001, #000002 and so on; seven characters and the closing
    // null fill the buffer of eight exactly.
    CodegenTokenMap map;
    int n = 1;
    for (const char* name : {"-", "\xE2\x85\xAB", "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA", "\xF0\x9F\x98\x80", "__proto__",
                             "proto", "2", "+"}) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "#0000%02x", n++);
        map[hex] = name;
    }
    // No jobs are passed: the token file has to come from the options alone.
    const auto outputs = makeCodegenTarget(CodegenTargetKind::dtcgTokens)->emit({}, tokenOptions(map));
    ASSERT_FALSE(outputs.empty());
    const auto json = nlohmann::json::parse(outputs[0].contents);
    std::set<std::string> folds;
    for (const auto& [key, value] : json.at("color").items()) {
        // In JavaScript, assigning to a key called __proto__ can set an object's prototype instead
        // of adding a property, so a tool reading the file could lose the token.
        EXPECT_NE(key, "__proto__");
        // Written unchanged, five of the eight names would fold to an empty string, and __proto__
        // would meet proto. The exporter therefore has to rename some keys, and at most one may
        // still fold to nothing.
        EXPECT_TRUE(folds.insert(styleDictionaryFold(key)).second) << "two keys fold to \"" << styleDictionaryFold(key)
                                                                   << "\", the last " << key;
    }
    // As many folds as tokens means that none was dropped on the way into the file.
    EXPECT_EQ(folds.size(), map.size());
}

TEST(NamesTable, DTCGImportNamesEveryTokenDistinctly)
{
    // Symbols with a Unicode name take its words, as + becomes plus-sign, while the dots and the
    // exclamation mark fall back to token. Although the dots come first in the text, the
    // exclamation mark gets the unnumbered name; it sorts before them by byte value.
    const auto map = DTCGImporter::parse(
        "{\"color\":{\"\xF0\x9F\x98\x80\":{\"$value\":\"#010101\"},\"\xF0\x9F\x8E\xA8\":{\"$value\":\"#020202\"},"
        "\"\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA\":{\"$value\":\"#030303\"},\"+\":{\"$value\":\"#040404\"},"
        "\"...\":{\"$value\":\"#050505\"},\"!\":{\"$value\":\"#060606\"}}}");
    const CodegenTokenMap expected{{"#010101", "grinning-face"}, {"#020202", "artist-palette"}, {"#030303", "flag-de"},
                                   {"#040404", "plus-sign"},     {"#050505", "token_2"},        {"#060606", "token"}};
    EXPECT_EQ(map, expected);
}

// --- The whole corpus through every target: short, distinct, valid names --------------

TEST(NamesTable, EveryNameOfTheCorpusEndsShortAndDistinct)
{
    using K = CodegenTargetKind;
    const auto& names = test::awkwardNames();
    CodegenTokenMap map;
    for (std::size_t i = 0; i < names.size(); ++i) {
        char hex[24];
        // Gives each name its own colour, starting at #000001, so that no entry of the corpus
        // overwrites another in the map. The buffer has room for the widest size_t, not just for
        // the six digits used.
        std::snprintf(hex, sizeof hex, "#%06zx", i + 1);
        map[hex] = names[i];
    }
    // Identifiers are looked up by token name, so a name listed twice would still yield one entry;
    // counting distinct names keeps the size check below right in that case.
    const std::size_t tokens = std::set<std::string>(names.begin(), names.end()).size();
    for (K kind : {K::reactTSX, K::reactNative, K::vueSFC, K::flutter, K::compose, K::swiftUIPath}) {
        std::map<std::string, std::string> ids;
        switch (kind) {
        case K::reactTSX: ids = ReactTSXTarget::tokenIdentifiers(tokenOptions(map)); break;
        case K::reactNative: ids = ReactNativeTarget::tokenIdentifiers(tokenOptions(map)); break;
        case K::vueSFC: ids = VueSFCTarget::tokenIdentifiers(tokenOptions(map)); break;
        case K::flutter: ids = FlutterTarget::tokenIdentifiers(map); break;
        case K::compose: ids = ComposeTarget::tokenIdentifiers(map); break;
        // The default stands for swiftUIPath, the one kind in the loop's list without a case. A
        // kind added to that list needs its own case, or it would be checked against the SwiftUI
        // names.
        default: ids = SwiftUIPathTarget::tokenIdentifiers(map); break;
        }
        ASSERT_EQ(ids.size(), tokens) << rawValue(kind);
        std::set<std::string> distinct;
        // The length bound grows with the token: for a lone $ it is 4 times 1 plus 48, or 52
        // bytes, and Vue's dollarSign uses 10 of them. An escaping loop that kept appending would
        // soon pass it.
        for (const auto& [token, id] : ids) {
            EXPECT_TRUE(distinct.insert(id).second) << rawValue(kind) << ": " << token << " → " << id;
            // Escaping adds a few characters at most (a Unicode name for a lone symbol).
            EXPECT_LE(id.size(), 4 * token.size() + 48) << rawValue(kind) << ": " << token << " → " << id;
            // An empty identifier would slip past the other two checks, being short and distinct
            // the first time it occurs.
            EXPECT_FALSE(id.empty()) << rawValue(kind) << ": " << token;
        }
    }

    std::vector<CodegenJob> jobs;
    for (const auto& name : names)
        jobs.push_back(job(name));
    // All names go through a target together, so the case twins AbCd, abcd and ABCD meet and must
    // come out as paths that differ even when case is ignored.
    for (K kind : allCodegenTargetKinds()) {
        std::set<std::string> folded;
        for (const auto& output : makeCodegenTarget(kind)->emit(jobs, tokenOptions(map))) {
            EXPECT_TRUE(folded.insert(Identifier::foldedKey(output.relativePath)).second)
                << rawValue(kind) << ": " << output.relativePath;
            EXPECT_LE(output.relativePath.size(), 200u) << rawValue(kind);
            // Each folder on the path is tested as well as the file name at the end, because a
            // folder such as con.symbolset is as unusable on Windows as a file called con.
            std::string rest = output.relativePath;
            for (std::size_t slash; (slash = rest.find('/')) != std::string::npos; rest.erase(0, slash + 1))
                EXPECT_FALSE(Identifier::isWindowsDeviceName(rest.substr(0, slash))) << output.relativePath;
            EXPECT_FALSE(Identifier::isWindowsDeviceName(rest)) << output.relativePath;
        }
    }
}

TEST(NamesTable, WindowsDeviceNames)
{
    // Only the part before the first dot counts, in any case, so Nul.swift and prn.a.b are
    // reserved. A port name takes exactly one digit: com9 is reserved, while com10 and a bare lpt
    // are ordinary names.
    const std::pair<const char*, bool> cases[] = {
        {"con", true},      {"CON", true},     {"Nul.swift", true}, {"lpt1.txt", true}, {"com9", true},
        {"COM0", true},     {"aux_", false},   {"console", false},  {"com10", false},   {"lpt", false},
        {"Icon", false},    {"", false},       {"prn.a.b", true},   {"xcon", false},
    };
    for (const auto& [name, reserved] : cases)
        EXPECT_EQ(Identifier::isWindowsDeviceName(name), reserved) << name;
    // The mark is added without touching the case of the name, and a name that is not reserved
    // comes back unchanged.
    EXPECT_EQ(Identifier::deviceSafe("Con"), "Con_");
    EXPECT_EQ(Identifier::deviceSafe("Icon"), "Icon");
}

} // namespace
} // namespace norv
