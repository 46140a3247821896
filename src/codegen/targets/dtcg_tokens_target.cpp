// Target dtcgTokens: "tokens.json" in the Design Tokens Community Group format and the same
// colours as "android/res/values/colors.xml", named by the token map or automatically.
#include "codegen/targets/dtcg_tokens_target.h"

#include "codegen/codegen_format.h"
#include "codegen/targets/native_support.h"
#include "document/canon_hex.h"
#include "document/palette_scanner.h"
#include "document/svg_serializer.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <map>
#include <set>

namespace norv {

namespace {

constexpr const char* kPaintAttrs[] = {"fill", "stroke", "stop-color"};

// A token name as a DTCG group member: "." "{" "}" are path and alias syntax, and a
// leading "$" marks a property, so they become "_". "__proto__" gets "_" appended: token
// tools copy members by assignment, where that key sets the prototype and the token is lost.
std::string dtcgName(const std::string& name)
{
    std::string out = name;
    for (char& c : out)
        if (c == '.' || c == '{' || c == '}')
            c = '_';
    if (!out.empty() && out[0] == '$')
        out[0] = '_';
    if (out == "__proto__")
        out += '_';
    return out.empty() ? "_" : out;
}

// How token pipelines name a member: they split words at everything that is neither a
// letter (of any script) nor an ASCII digit, and at case changes, and join the words again
// in one case, so "Brand Primary", "brand-primary" and "brandPrimary" become one variable,
// and so do names of symbols, emoji or marks only ("-", "Ⅻ", "😀" all give no word). Keys
// equal under this fold must not meet.
std::string pipelineFold(const std::string& key)
{
    const auto text = icu::UnicodeString::fromUTF8(icu::StringPiece(key.data(), static_cast<int32_t>(key.size())));
    icu::UnicodeString kept;
    for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1)) {
        const UChar32 c = text.char32At(i);
        if ((c >= '0' && c <= '9') || (U_GET_GC_MASK(c) & U_GC_L_MASK) != 0)
            kept.append(c);
    }
    kept.toLower(icu::Locale::getRoot());
    std::string out;
    kept.toUTF8String(out);
    return out;
}

// The keys with a numeric suffix on each later one whose fold an earlier key already has.
std::vector<std::string> uniqueUnderFold(const std::vector<std::string>& keys)
{
    std::set<std::string> inputFolds;
    for (const auto& k : keys)
        inputFolds.insert(pipelineFold(k));
    std::set<std::string> used;
    std::vector<std::string> out;
    out.reserve(keys.size());
    for (const auto& key : keys) {
        if (used.insert(pipelineFold(key)).second) {
            out.push_back(key);
            continue;
        }
        std::string candidate;
        for (int n = 2;; ++n) {
            candidate = key + "_" + std::to_string(n);
            const std::string fold = pipelineFold(candidate);
            if (!used.count(fold) && !inputFolds.count(fold))
                break;
        }
        used.insert(pipelineFold(candidate));
        out.push_back(std::move(candidate));
    }
    return out;
}

} // namespace

std::vector<std::pair<std::string, std::string>> DTCGTokensTarget::collect(const std::vector<CodegenJob>& jobs,
                                                                           const CodegenOptions& options)
{
    // The map is visited in ascending colour order, so of several colours under one name
    // the lowest colour is kept, the same on every run.
    std::map<std::string, std::string> byName;
    std::set<std::string> colours;
    for (const auto& [hex, name] : options.tokenMap) {
        byName.emplace(name, hex);
        colours.insert(hex);
    }
    // Automatic names never take a name (or an Android resource name) a token already has,
    // so no token's colour is lost.
    std::set<std::string> takenResources;
    for (const auto& [name, resource] : NativeSupport::androidTokenResourceNames(options.tokenMap))
        takenResources.insert(resource);
    int counter = 1;
    for (const auto& job : jobs) {
        if (!job.document || !job.document->root)
            continue;
        const auto add = [&](const std::string& hex) {
            if (colours.count(hex))
                return;
            std::string name;
            do
                name = "color" + std::to_string(counter++);
            while (byName.count(name) || takenResources.count("icon_" + name));
            byName.emplace(name, hex);
            colours.insert(hex);
        };
        job.document->root->walkElements([&](SVGElement& element) {
            for (const char* attr : kPaintAttrs)
                if (const auto value = element.attr(attr))
                    if (const auto hex = CanonHex::canonical(*value))
                        add(*hex);
        });
        // Then what else the palette lists: colours of style attributes, sheets and fallbacks.
        for (const PaletteRaw& colour : SVGPaletteScanner::scan(SVGSerializer::serialize(*job.document)))
            add(colour.color);
    }
    return {byName.begin(), byName.end()};
}

std::vector<CodegenOutput> DTCGTokensTarget::emit(const std::vector<CodegenJob>& jobs,
                                                  const CodegenOptions& options) const
{
    const auto tokens = collect(jobs, options);
    if (tokens.empty())
        return {};

    std::string json = "{\n  \"$comment\": \"@generated by Norv \xE2\x80\x94 do not edit\",\n  \"color\": {\n";
    // Names sanitised for DTCG may meet, also once a token pipeline folds them into one
    // variable name; later ones take a suffix so every colour keeps a name of its own.
    std::vector<std::string> keys;
    for (const auto& [name, hex] : tokens)
        keys.push_back(dtcgName(name));
    keys = uniqueUnderFold(keys);
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        json += "    " + NativeSupport::jsonString(keys[i]) + ": { \"$value\": \"" + tokens[i].second +
                "\", \"$type\": \"color\" }";
        json += i + 1 < tokens.size() ? ",\n" : "\n";
    }
    json += "  }\n}";

    // Token-map names share their resource names with the drawables and Compose files
    // that refer to them; automatic names are already valid resource names.
    const auto resources = NativeSupport::androidTokenResourceNames(options.tokenMap);
    std::string xml = "<!-- @generated by Norv \xE2\x80\x94 do not edit -->\n<resources>\n";
    for (const auto& [name, hex] : tokens) {
        const auto r = resources.find(name);
        const std::string resource = r != resources.end() ? r->second : "icon_" + name;
        xml += "    <color name=\"" + resource + "\">" + CodegenColors::androidColorLiteral(hex) + "</color>\n";
    }
    xml += "</resources>";

    return {{"tokens.json", std::move(json), false}, {"android/res/values/colors.xml", std::move(xml), false}};
}

} // namespace norv
