#include "codegen/codegen_model.h"
#include "base/text_trim.h"
#include "codegen/codegen_warnings.h"

#include <algorithm>
#include <utility>

namespace norv {

namespace {

// An enumerator with its stored text and the name shown to users; tables list them in
// enumerator order, so an enumerator's value is its index.
template <typename Enum>
struct EnumNames {
    Enum value;
    std::string_view raw;
    std::string_view display;
};

template <typename Enum, std::size_t N>
std::optional<Enum> fromRaw(const std::array<EnumNames<Enum>, N>& table, std::string_view raw)
{
    for (const auto& entry : table)
        if (entry.raw == raw)
            return entry.value;
    return std::nullopt;
}

constexpr std::array<EnumNames<CodegenTargetKind>, 11> kKinds{{
    {CodegenTargetKind::cssVarSVG, "cssVarSVG", "CSS-var SVG"},
    {CodegenTargetKind::reactTSX, "reactTSX", "React (TSX)"},
    {CodegenTargetKind::reactNative, "reactNative", "React Native SVG"},
    {CodegenTargetKind::vueSFC, "vueSFC", "Vue (SFC)"},
    {CodegenTargetKind::flutter, "flutter", "Flutter CustomPainter"},
    {CodegenTargetKind::swiftUIAsset, "swiftUIAsset", "SwiftUI Asset Catalog"},
    {CodegenTargetKind::swiftUIPath, "swiftUIPath", "SwiftUI (path-based)"},
    {CodegenTargetKind::sfSymbol, "sfSymbol", "SF Symbols template"},
    {CodegenTargetKind::compose, "compose", "Jetpack Compose"},
    {CodegenTargetKind::androidVD, "androidVD", "Android Vector Drawable"},
    {CodegenTargetKind::dtcgTokens, "dtcgTokens", "DTCG tokens.json"},
}};

constexpr std::array<EnumNames<CodegenColorMode>, 3> kModes{{
    {CodegenColorMode::frozen, "frozen", "Frozen (inline hex)"},
    {CodegenColorMode::tokenBound, "tokenBound", "Token-bound (per-color prop)"},
    {CodegenColorMode::singleTint, "singleTint", "Single tint (monochrome)"},
}};

constexpr std::array<std::pair<IdentifierStyle, std::string_view>, 5> kStyles{{
    {IdentifierStyle::automatic, "auto"},
    {IdentifierStyle::camelCase, "camelCase"},
    {IdentifierStyle::pascalCase, "pascalCase"},
    {IdentifierStyle::snakeCase, "snakeCase"},
    {IdentifierStyle::kebabCase, "kebabCase"},
}};


CodegenPreset makeBuiltin(std::string_view id, std::string name, std::vector<CodegenTargetKind> targets,
                          CodegenColorMode mode)
{
    return CodegenPreset{*Uuid::parse(id), std::move(name), std::move(targets), mode, "--icon-", true,
                         "Icons.xcassets", true};
}

const nlohmann::json& requiredMember(const nlohmann::json& j, const char* key)
{
    auto it = j.find(key);
    if (it == j.end())
        throw CodegenDecodeError(std::string("codegen preset: missing key \"") + key + "\"");
    return *it;
}

std::string requiredString(const nlohmann::json& j, const char* key)
{
    const auto& v = requiredMember(j, key);
    if (!v.is_string())
        throw CodegenDecodeError(std::string("codegen preset: \"") + key + "\" is not a string");
    return v.get<std::string>();
}

bool requiredBool(const nlohmann::json& j, const char* key)
{
    const auto& v = requiredMember(j, key);
    if (!v.is_boolean())
        throw CodegenDecodeError(std::string("codegen preset: \"") + key + "\" is not a Boolean");
    return v.get<bool>();
}

} // namespace

const std::array<CodegenTargetKind, 11>& allCodegenTargetKinds()
{
    static const std::array<CodegenTargetKind, 11> all = [] {
        std::array<CodegenTargetKind, 11> a{};
        for (std::size_t i = 0; i < kKinds.size(); ++i)
            a[i] = kKinds[i].value;
        return a;
    }();
    return all;
}

const std::array<CodegenColorMode, 3>& allCodegenColorModes()
{
    static const std::array<CodegenColorMode, 3> all{CodegenColorMode::frozen, CodegenColorMode::tokenBound,
                                                     CodegenColorMode::singleTint};
    return all;
}

const std::array<IdentifierStyle, 5>& allIdentifierStyles()
{
    static const std::array<IdentifierStyle, 5> all{IdentifierStyle::automatic, IdentifierStyle::camelCase,
                                                    IdentifierStyle::pascalCase, IdentifierStyle::snakeCase,
                                                    IdentifierStyle::kebabCase};
    return all;
}

std::string_view rawValue(CodegenTargetKind kind) { return kKinds[static_cast<std::size_t>(kind)].raw; }
std::string_view rawValue(CodegenColorMode mode) { return kModes[static_cast<std::size_t>(mode)].raw; }
std::string_view rawValue(IdentifierStyle style) { return kStyles[static_cast<std::size_t>(style)].second; }
std::string_view displayName(CodegenTargetKind kind) { return kKinds[static_cast<std::size_t>(kind)].display; }
std::string_view displayName(CodegenColorMode mode) { return kModes[static_cast<std::size_t>(mode)].display; }

std::optional<CodegenTargetKind> codegenTargetKindFromRaw(std::string_view raw) { return fromRaw(kKinds, raw); }

std::optional<CodegenColorMode> codegenColorModeFromRaw(std::string_view raw) { return fromRaw(kModes, raw); }

std::optional<IdentifierStyle> identifierStyleFromRaw(std::string_view raw)
{
    for (const auto& [style, text] : kStyles)
        if (text == raw)
            return style;
    return std::nullopt;
}

const std::vector<CodegenPreset>& CodegenPreset::builtins()
{
    using K = CodegenTargetKind;
    using M = CodegenColorMode;
    static const std::vector<CodegenPreset> all{
        makeBuiltin("A1111111-0001-0001-0001-000000000001", "Web Icon Library (CSS-var + React)",
                    {K::cssVarSVG, K::reactTSX}, M::tokenBound),
        makeBuiltin("A2222222-0002-0002-0002-000000000002", "iOS Asset Catalog (SwiftUI)", {K::swiftUIAsset},
                    M::singleTint),
        makeBuiltin("A5555555-0005-0005-0005-000000000005", "Apple (SwiftUI + SF Symbols)",
                    {K::swiftUIPath, K::sfSymbol}, M::tokenBound),
        makeBuiltin("A3333333-0003-0003-0003-000000000003", "Android (Compose + Vector Drawable)",
                    {K::compose, K::androidVD, K::dtcgTokens}, M::tokenBound),
        makeBuiltin("A6666666-0006-0006-0006-000000000006", "Mobile (React Native + Flutter)",
                    {K::reactNative, K::flutter}, M::tokenBound),
        makeBuiltin("A7777777-0007-0007-0007-000000000007", "Vue (CSS-var + SFC)", {K::cssVarSVG, K::vueSFC},
                    M::tokenBound),
        makeBuiltin("A4444444-0004-0004-0004-000000000004", "Cross-platform (SwiftUI + Compose + Web + DTCG)",
                    {K::swiftUIPath, K::compose, K::cssVarSVG, K::dtcgTokens}, M::tokenBound),
    };
    return all;
}

const CodegenPreset& CodegenPreset::builtinWeb() { return builtins()[0]; }
const CodegenPreset& CodegenPreset::builtinIOS() { return builtins()[1]; }
const CodegenPreset& CodegenPreset::builtinApple() { return builtins()[2]; }
const CodegenPreset& CodegenPreset::builtinAndroid() { return builtins()[3]; }
const CodegenPreset& CodegenPreset::builtinMobile() { return builtins()[4]; }
const CodegenPreset& CodegenPreset::builtinVue() { return builtins()[5]; }
const CodegenPreset& CodegenPreset::builtinCrossPlatform() { return builtins()[6]; }

std::optional<CodegenPreset> CodegenPreset::builtin(std::string_view matching)
{
    // Built-in names are ASCII, so ASCII case folding matches them exactly.
    const std::string needle = asciiLowered(matching);
    for (const auto& preset : builtins())
        if (asciiLowered(preset.name).find(needle) != std::string::npos)
            return preset;
    return std::nullopt;
}

CodegenOptions CodegenPreset::options(CodegenTokenMap tokenMap) const
{
    return CodegenOptions{colorMode, std::move(tokenMap), cssVarPrefix, IdentifierStyle::automatic, emitBarrel,
                          assetCatalogName};
}

nlohmann::json toJSON(CodegenTargetKind kind) { return std::string(rawValue(kind)); }
nlohmann::json toJSON(CodegenColorMode mode) { return std::string(rawValue(mode)); }

CodegenTargetKind codegenTargetKindFromJSON(const nlohmann::json& j)
{
    if (!j.is_string())
        throw CodegenDecodeError("codegen target kind is not a string");
    auto kind = codegenTargetKindFromRaw(j.get_ref<const std::string&>());
    if (!kind)
        throw CodegenDecodeError("unknown codegen target kind \"" + j.get<std::string>() + "\"");
    return *kind;
}

CodegenColorMode codegenColorModeFromJSON(const nlohmann::json& j)
{
    if (!j.is_string())
        throw CodegenDecodeError("codegen colour mode is not a string");
    auto mode = codegenColorModeFromRaw(j.get_ref<const std::string&>());
    if (!mode)
        throw CodegenDecodeError("unknown codegen colour mode \"" + j.get<std::string>() + "\"");
    return *mode;
}

nlohmann::json toJSON(const CodegenPreset& preset)
{
    nlohmann::json targets = nlohmann::json::array();
    for (auto kind : preset.targets)
        targets.push_back(toJSON(kind));
    return nlohmann::json{
        {"id", preset.id.string()},
        {"name", preset.name},
        {"targets", std::move(targets)},
        {"colorMode", toJSON(preset.colorMode)},
        {"cssVarPrefix", preset.cssVarPrefix},
        {"emitBarrel", preset.emitBarrel},
        {"assetCatalogName", preset.assetCatalogName},
        {"isBuiltin", preset.isBuiltin},
    };
}

CodegenPreset codegenPresetFromJSON(const nlohmann::json& j)
{
    if (!j.is_object())
        throw CodegenDecodeError("codegen preset is not an object");
    CodegenPreset preset;
    const std::optional<Uuid> id = Uuid::parse(requiredString(j, "id"));
    if (!id)
        throw CodegenDecodeError("codegen preset: \"id\" is not a UUID");
    preset.id = *id;
    preset.name = requiredString(j, "name");
    const auto& targets = requiredMember(j, "targets");
    if (!targets.is_array())
        throw CodegenDecodeError("codegen preset: \"targets\" is not an array");
    for (const auto& t : targets)
        preset.targets.push_back(codegenTargetKindFromJSON(t));
    preset.colorMode = codegenColorModeFromJSON(requiredMember(j, "colorMode"));
    preset.cssVarPrefix = requiredString(j, "cssVarPrefix");
    preset.emitBarrel = requiredBool(j, "emitBarrel");
    preset.assetCatalogName = requiredString(j, "assetCatalogName");
    preset.isBuiltin = requiredBool(j, "isBuiltin");
    return preset;
}

CodegenError::CodegenError(Kind kind, std::string file, std::string underlying, std::vector<std::string> paths)
    : kind_(kind), file_(std::move(file)), underlying_(std::move(underlying)), paths_(std::move(paths))
{
    what_ = description();
}

CodegenError CodegenError::parseFailed(std::string file, std::string underlying)
{
    return CodegenError(Kind::parseFailed, std::move(file), std::move(underlying), {});
}

CodegenError CodegenError::overwriteConflict(std::vector<std::string> paths)
{
    return CodegenError(Kind::overwriteConflict, {}, {}, std::move(paths));
}

CodegenError CodegenError::fileWriteFailed(std::string path, std::string underlying)
{
    return CodegenError(Kind::fileWriteFailed, std::move(path), std::move(underlying), {});
}

std::string CodegenError::userText() const
{
    static constexpr std::string_view prefix = "codegen: ";
    std::string text = description();
    if (text.rfind(prefix, 0) == 0)
        text.erase(0, prefix.size());
    return text;
}

std::string CodegenWarning::loss() const
{
    switch (kind) {
    case Kind::skewedGradient: return "elliptical or skewed gradients are drawn circular or unskewed";
    case Kind::radialFocus: return "radial gradients are drawn from their centre, not their focal point";
    case Kind::unevenStroke: return "strokes under a non-uniform scale are drawn with one average width";
    case Kind::strokeDashes: return "stroke dashes are drawn solid";
    case Kind::translucentLayers: return "translucent layers are drawn solid";
    case Kind::strokesDropped: return "strokes are left out";
    case Kind::unboundStops: return "translucent gradient stops keep their colours, not their tokens";
    case Kind::removed: return "removed: " + removed.what + " \xC3\x97" + std::to_string(removed.count);
    }
    return {};
}

std::string CodegenWarning::description() const
{
    const std::string target(displayName(this->target));
    return "\xE2\x80\x9C" + icon + "\xE2\x80\x9D: " + loss() + " (" +
           (kind == Kind::removed ? lossReasonText(removed.reason, target) : target) + ")";
}

std::string CodegenError::description() const
{
    switch (kind_) {
    case Kind::parseFailed:
        return "codegen: parse failed for " + file_ + ": " + underlying_;
    case Kind::overwriteConflict:
        return "codegen: " + std::to_string(paths_.size()) +
               " destination file(s) not marked @generated \xE2\x80\x94 refused";
    case Kind::fileWriteFailed:
        return "codegen: write failed for " + file_ + ": " + underlying_;
    }
    return {};
}

} // namespace norv

std::size_t std::hash<norv::CodegenPreset>::operator()(const norv::CodegenPreset& p) const noexcept
{
    std::size_t h = 0;
    auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
    mix(std::hash<norv::Uuid>{}(p.id));
    mix(std::hash<std::string>{}(p.name));
    for (auto kind : p.targets)
        mix(static_cast<std::size_t>(kind) + 1);
    mix(p.targets.size());
    mix(static_cast<std::size_t>(p.colorMode));
    mix(std::hash<std::string>{}(p.cssVarPrefix));
    mix(p.emitBarrel);
    mix(std::hash<std::string>{}(p.assetCatalogName));
    mix(p.isBuiltin);
    return h;
}
