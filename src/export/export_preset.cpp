/*
 * Defines the built-in export recipes, sorts a preset into its picker section, checks a preset's
 * values and hashes it. The recipes are function-local statics filled in by one helper, so each is
 * made at its first use, and category() recognises them by id. problems() works through the preset
 * from its texts to its single scales and goes on after a finding, so one call reports trouble
 * from several fields together. It calls the same isSafePathComponent() that guards output names,
 * on names rendered from the preset's own template.
 */
#include "export/export_preset.h"

#include "document/svg_parser.h"

#include <charconv>
#include <cmath>

namespace norv {

namespace {

// Gives '1' the id 11111111-1111-1111-1111-111111111111. The parse result is dereferenced
// directly, so the digit must be one Uuid::parse accepts; the callers pass '1' to '8'.
Uuid repeatedDigitId(char digit)
{
    std::string text = "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX";
    for (char& c : text)
        if (c == 'X')
            c = digit;
    return *Uuid::parse(text);
}

ExportPreset builtin(char idDigit, std::string name, std::vector<ExportScale> scales, BaseSize baseSize,
                     std::string pattern, OutputStructure structure, ManifestKind manifest)
{
    // The values are matched to the fields by position, so they must follow the declaration order
    // in ExportPreset. Every built-in shares PNG output, white backgrounds, quality 0.92 and the
    // isBuiltin flag that category() tests first.
    return ExportPreset{
        repeatedDigitId(idDigit),
        std::move(name),
        {RasterFormat::png},
        std::move(scales),
        baseSize,
        NameTemplate{std::move(pattern)},
        structure,
        "#FFFFFF",
        0.92,
        true,
        manifest,
        "#FFFFFFFF",
    };
}

// Factors are relative to mdpi, so a base of 48 gives widths of 48, 72, 96, 144 and 192. The
// presets using these steps have no scale label in their file names, so the folder names are what
// keep the five images apart.
std::vector<ExportScale> densitySteps(const std::string& folderPrefix)
{
    return {
        {1, "mdpi", folderPrefix + "-mdpi"},
        {1.5, "hdpi", folderPrefix + "-hdpi"},
        {2, "xhdpi", folderPrefix + "-xhdpi"},
        {3, "xxhdpi", folderPrefix + "-xxhdpi"},
        {4, "xxxhdpi", folderPrefix + "-xxxhdpi"},
    };
}

// Meant for a base width of 1, where the factor is itself the width in pixels: step 180 makes 1 ×
// 180 = 180 and carries the label "180".
std::vector<ExportScale> pixelSteps(std::initializer_list<int> widths)
{
    std::vector<ExportScale> out;
    for (int w : widths)
        out.push_back({static_cast<double>(w), std::to_string(w), std::nullopt});
    return out;
}

// Narrows the view from both ends and copies once at the end. Text made only of spaces comes back
// empty.
std::string trimmed(std::string_view s)
{
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    while (!s.empty() && space(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && space(s.back()))
        s.remove_suffix(1);
    return std::string(s);
}

std::string quotedName(std::string_view s)
{
    std::string out = "\"";
    // A NUL is spelled out as a backslash and a zero, so it shows in the message and cannot end it
    // early. Other characters pass unchanged.
    for (char c : s)
        out += c == '\0' ? std::string("\\0") : std::string(1, c);
    return out + "\"";
}

std::string numberText(double v)
{
    char buf[64];
    // Without a format argument to_chars writes the shortest text that reads back as the same
    // double, whatever the locale. That needs far fewer than 64 characters, so the error code is
    // not looked at. Infinity and NaN are written as words.
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

bool hasNul(std::string_view s) { return s.find('\0') != std::string_view::npos; }

// Why a label, folder name or pattern cannot stand in a path, or empty when it can.
std::string pathPartProblem(std::string_view value, bool allowEmpty)
{
    if (value.empty())
        return allowEmpty ? std::string() : "cannot be empty";
    if (hasNul(value))
        return "cannot contain a NUL character";
    if (value.find('/') != std::string_view::npos)
        return "cannot contain \"/\"";
    // Only the exact names are refused here; "..." or "a.." pass.
    if (value == "." || value == "..")
        return "cannot be \".\" or \"..\"";
    return {};
}

} // namespace

const std::vector<ExportPreset>& ExportPreset::builtins()
{
    // The list holds copies of the single presets, so match an entry by id or value, not by
    // address. Its order is that of the picker and differs from the id digits: iOS AppIcon has
    // digit 7 but comes fifth.
    static const std::vector<ExportPreset> list = {
        builtinWeb(),        builtinIOS(),           builtinAndroid(),         builtinIOSImageSet(),
        builtinIOSAppIcon(), builtinWebFavicon(),    builtinAndroidLauncher(), builtinAndroidAdaptive(),
    };
    return list;
}

const ExportPreset& ExportPreset::builtinWeb()
{
    static const ExportPreset p = builtin('1', "Web", {ExportScale::x1(), ExportScale::x2()}, BaseSize::viewBox(),
                                          "{basename}@{scaleLabel}.{ext}", OutputStructure::flat, ManifestKind::none);
    return p;
}

const ExportPreset& ExportPreset::builtinIOS()
{
    static const ExportPreset p =
        builtin('2', "iOS", {ExportScale::x1(), ExportScale::x2(), ExportScale::x3()}, BaseSize::viewBox(),
                "{basename}@{scaleLabel}.{ext}", OutputStructure::flat, ManifestKind::none);
    return p;
}

const ExportPreset& ExportPreset::builtinAndroid()
{
    static const ExportPreset p = builtin('3', "Android", densitySteps("drawable"), BaseSize::fixed(48),
                                          "{basename}.{ext}", OutputStructure::perScale, ManifestKind::none);
    return p;
}

const ExportPreset& ExportPreset::builtinIOSImageSet()
{
    static const ExportPreset p =
        builtin('4', "iOS ImageSet", {ExportScale::x1(), ExportScale::x2(), ExportScale::x3()}, BaseSize::viewBox(),
                "{basename}@{scaleLabel}.{ext}", OutputStructure::flat, ManifestKind::iOSImageSet);
    return p;
}

const ExportPreset& ExportPreset::builtinWebFavicon()
{
    static const ExportPreset p =
        builtin('5', "Web Favicon", pixelSteps({16, 32, 48, 180, 192, 512}), BaseSize::fixed(1),
                "favicon-{scaleLabel}.{ext}", OutputStructure::flat, ManifestKind::webFavicon);
    return p;
}

const ExportPreset& ExportPreset::builtinAndroidLauncher()
{
    // The pattern has no {basename}, so the file name is the same whichever document is exported.
    static const ExportPreset p = builtin('6', "Android Launcher", densitySteps("mipmap"), BaseSize::fixed(48),
                                          "ic_launcher.{ext}", OutputStructure::perScale, ManifestKind::none);
    return p;
}

const ExportPreset& ExportPreset::builtinIOSAppIcon()
{
    static const ExportPreset p = builtin('7', "iOS AppIcon", pixelSteps({1024}), BaseSize::fixed(1),
                                          "icon-{scaleLabel}.{ext}", OutputStructure::flat, ManifestKind::iOSAppIcon);
    return p;
}

const ExportPreset& ExportPreset::builtinAndroidAdaptive()
{
    // Differs from the launcher preset in its base of 108, which gives widths of 108, 162, 216,
    // 324 and 432, and in its file name and manifest.
    static const ExportPreset p =
        builtin('8', "Android Adaptive", densitySteps("mipmap"), BaseSize::fixed(108),
                "ic_launcher_foreground.{ext}", OutputStructure::perScale, ManifestKind::androidAdaptive);
    return p;
}

PresetCategory ExportPreset::category() const
{
    // Tested before the ids, so a user's preset that carries a built-in id still counts as custom.
    // A new built-in must be added to one of the tests below or it falls through to custom as
    // well.
    if (!isBuiltin)
        return PresetCategory::custom;
    if (id == builtinWeb().id || id == builtinWebFavicon().id)
        return PresetCategory::web;
    if (id == builtinIOS().id || id == builtinIOSImageSet().id || id == builtinIOSAppIcon().id)
        return PresetCategory::iOS;
    if (id == builtinAndroid().id || id == builtinAndroidLauncher().id || id == builtinAndroidAdaptive().id)
        return PresetCategory::android;
    return PresetCategory::custom;
}

std::vector<std::string> ExportPreset::problems() const
{
    std::vector<std::string> out;

    // Everything is stored as JSON text, which must be UTF-8.
    bool utf8 = isValidUtf8(name) && isValidUtf8(nameTemplate.pattern) && isValidUtf8(jpgBackgroundHex) &&
                isValidUtf8(adaptiveIconBackgroundHex);
    for (const ExportScale& s : scales)
        utf8 = utf8 && isValidUtf8(s.label) && (!s.folderName || isValidUtf8(*s.folderName));
    if (!utf8)
        out.push_back("The preset holds text that is not valid UTF-8.");

    // Dividing the limit avoids an overflow in formats × scales, and the empty test avoids a
    // division by zero. With 3 formats 4096 / 3 is 1365, so 1365 scales (4095 files) pass and 1366
    // (4098 files) are reported.
    if (!formats.empty() && scales.size() > kMaxJobs / formats.size())
        out.push_back("The preset would make more than " + std::to_string(kMaxJobs) + " files per document.");

    // The name becomes a folder name in Quick Export ("/" and ":" turned into "-", then
    // trimmed), so only what survives that rule can escape.
    if (hasNul(name))
        out.push_back("The preset name cannot contain a NUL character.");
    else if (const std::string t = trimmed(name); t == "." || t == "..")
        out.push_back("The preset name cannot be \".\" or \"..\".");

    if (std::string why = pathPartProblem(nameTemplate.pattern, false); !why.empty())
        out.push_back("The file-name template " + why + ".");

    // True for both fixed and custom, the kinds that use n. A viewBox base leaves n at 0, which
    // must not be reported.
    const bool fixedWidth = baseSize.kind != BaseSize::Kind::viewBox;
    if (fixedWidth && (baseSize.n < 1 || baseSize.n > kMaxExportPixelSide))
        out.push_back("The base width must be between 1 and " + std::to_string(kMaxExportPixelSide) + " pixels.");

    for (const ExportScale& s : scales) {
        const std::string which = "Scale " + quotedName(s.label) + ": ";
        if (std::string why = pathPartProblem(s.label, true); !why.empty())
            out.push_back(which + "the label " + why + ".");
        if (s.folderName)
            if (std::string why = pathPartProblem(*s.folderName, true); !why.empty())
                out.push_back(which + "the folder name " + why + ".");
        // Each part may be fine alone and still make a bad name together: "{scaleLabel}"
        // with an empty label, or "{scaleLabel}.." with one.
        if (pathPartProblem(nameTemplate.pattern, false).empty() && pathPartProblem(s.label, true).empty()) {
            for (RasterFormat format : formats) {
                // The document's real name is not known here, so a plain sample name is used, and
                // what is found comes from the template, label or format.
                const std::string file = nameTemplate.render("icon", format, s, 1);
                if (!isSafePathComponent(file)) {
                    out.push_back(which + "the file-name template makes the name " + quotedName(file) +
                                  ", which cannot be a file name.");
                    // One message per scale is enough, even when several formats give a bad name.
                    break;
                }
            }
        }
        // The finite test is needed because NaN compares false with everything and would pass both
        // range tests.
        if (!std::isfinite(s.factor) || s.factor <= 0 || s.factor > static_cast<double>(kMaxExportPixelSide)) {
            out.push_back(which + "the factor " + numberText(s.factor) + " must be above 0 and at most " +
                          std::to_string(kMaxExportPixelSide) + ".");
        } else if (fixedWidth && baseSize.n >= 1 && baseSize.n <= kMaxExportPixelSide &&
                   std::ceil(static_cast<double>(baseSize.n) * s.factor) > static_cast<double>(kMaxExportPixelSide)) {
            // Reached only when the factor and base are each in range, so neither is reported
            // twice. Part of a pixel counts as a whole one: 3 × 5461.4 is 16384.2, rounded up to
            // 16385, one too wide.
            out.push_back(which + "the image would be wider than " + std::to_string(kMaxExportPixelSide) +
                          " pixels.");
        }
    }
    return out;
}

} // namespace norv

// Folds in every field that the defaulted operator== compares, so equal presets hash alike. A
// field added to the struct joins the comparison by itself but has to be added here by hand.
std::size_t std::hash<norv::ExportPreset>::operator()(const norv::ExportPreset& p) const noexcept
{
    using norv::export_detail::hashCombine;
    std::size_t h = std::hash<norv::Uuid>{}(p.id);
    hashCombine(h, std::hash<std::string>{}(p.name));
    for (auto f : p.formats)
        hashCombine(h, static_cast<std::size_t>(f));
    for (const auto& s : p.scales)
        hashCombine(h, std::hash<norv::ExportScale>{}(s));
    hashCombine(h, std::hash<norv::BaseSize>{}(p.baseSize));
    hashCombine(h, std::hash<norv::NameTemplate>{}(p.nameTemplate));
    hashCombine(h, static_cast<std::size_t>(p.outputStructure));
    hashCombine(h, std::hash<std::string>{}(p.jpgBackgroundHex));
    hashCombine(h, std::hash<double>{}(p.jpgQuality));
    hashCombine(h, std::hash<bool>{}(p.isBuiltin));
    hashCombine(h, static_cast<std::size_t>(p.manifest));
    hashCombine(h, std::hash<std::string>{}(p.adaptiveIconBackgroundHex));
    return h;
}
