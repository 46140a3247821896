/*
 * Converts export presets and their parts to JSON values and back. Writers build a preset from the
 * inside out, and readers mirror them: each checks the JSON type, fetches its keys through
 * required or optional, and hands nested values to the reader for that type. A path string grows
 * along the way, so an error raised deep inside still names its place from the root. Reading stops
 * at the first bad value, and the result is returned only when complete, so a caller never sees a
 * half-read preset.
 */
#include "export/export_json.h"

#include <cmath>
#include <limits>

namespace norv {

using nlohmann::json;

ExportDecodeError::ExportDecodeError(Kind k, std::string path, std::string m)
    : kind(k), codingPath(std::move(path)), message(std::move(m))
{
    // Built from the members because the parameters have been moved from by now. Storing the text
    // lets the noexcept what() return a pointer without allocating.
    what_ = codingPath.empty() ? message : message + " (at " + codingPath + ")";
}

namespace {

using DK = ExportDecodeError::Kind;

// member("[2]", "baseSize") gives "[2].baseSize"; at the root, where the path is empty, the key
// stands alone without a leading dot.
std::string member(const std::string& path, std::string_view key)
{
    return path.empty() ? std::string(key) : path + "." + std::string(key);
}

// element("scales", 1) gives "scales[1]", and an empty path gives "[1]", the form for a value in a
// top-level array.
std::string element(const std::string& path, std::size_t index)
{
    return path + "[" + std::to_string(index) + "]";
}

const char* typeName(const json& j)
{
    switch (j.type()) {
    case json::value_t::null: return "null";
    case json::value_t::object: return "an object";
    case json::value_t::array: return "an array";
    case json::value_t::string: return "a string";
    case json::value_t::boolean: return "a boolean";
    case json::value_t::binary: return "binary data";
    case json::value_t::discarded: return "nothing";
    // Signed, unsigned and floating-point values are separate types in nlohmann but read the same
    // in a message.
    default: return "a number";
    }
}

// Being noreturn, it lets a function such as int64Value end with this call and no return
// statement.
[[noreturn]] void mismatch(const std::string& path, const char* expected, const json& found)
{
    throw ExportDecodeError(DK::typeMismatch, path,
                            std::string("Expected ") + expected + " but found " + typeName(found) + ".");
}

void requireObject(const json& j, const std::string& path)
{
    if (!j.is_object())
        mismatch(path, "an object", j);
}

// The value under key, which must be there and not null.
const json& required(const json& obj, std::string_view key, const std::string& path)
{
    // Callers run requireObject first: on a value that is not an object, find returns end(), and a
    // wrong type would be reported as a missing key. A missing key is reported at the path of the
    // enclosing object, a null at the path of the value itself. The returned reference points into
    // obj, so it lasts only as long as obj does.
    auto it = obj.find(key);
    if (it == obj.end())
        throw ExportDecodeError(DK::keyNotFound, path, "No value associated with key \"" + std::string(key) + "\".");
    if (it->is_null())
        throw ExportDecodeError(DK::valueNotFound, member(path, key), "Expected a value but found null.");
    return *it;
}

// The value under key, or nullptr when the key is missing or null.
const json* optional(const json& obj, std::string_view key)
{
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null())
        return nullptr;
    // Points into obj and is not owned by the caller.
    return &*it;
}

std::string stringValue(const json& j, const std::string& path)
{
    if (!j.is_string())
        mismatch(path, "a string", j);
    return j.get<std::string>();
}

double doubleValue(const json& j, const std::string& path)
{
    // nlohmann would turn booleans into numbers; stored numbers must be numbers.
    if (!j.is_number())
        mismatch(path, "a number", j);
    return j.get<double>();
}

std::int64_t int64Value(const json& j, const std::string& path)
{
    // nlohmann's is_number_integer is also true for unsigned values, so these are excluded here
    // and get the range test below. Its parser stores non-negative whole numbers as unsigned and
    // negative ones as signed.
    if (j.is_number_integer() && !j.is_number_unsigned())
        return j.get<std::int64_t>();
    if (j.is_number_unsigned()) {
        const auto u = j.get<std::uint64_t>();
        // 9223372036854775807 is accepted and 9223372036854775808 is refused; a plain cast would
        // make the latter negative.
        if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return static_cast<std::int64_t>(u);
        throw ExportDecodeError(DK::dataCorrupted, path, "The number does not fit a 64-bit integer.");
    }
    if (j.is_number_float()) {
        const double d = j.get<double>();
        // Accepts whole numbers written as floating point: 32.0 gives 32, while 32.5 is refused.
        // The bounds lie just inside the int64 range of about 9.22e18, so the cast cannot
        // overflow, and whole values beyond them are refused too.
        if (std::isfinite(d) && d == std::trunc(d) && d >= -9.2e18 && d <= 9.2e18)
            return static_cast<std::int64_t>(d);
        throw ExportDecodeError(DK::dataCorrupted, path, "The number is not a whole 64-bit integer.");
    }
    mismatch(path, "an integer", j);
}

bool boolValue(const json& j, const std::string& path)
{
    if (!j.is_boolean())
        mismatch(path, "a boolean", j);
    return j.get<bool>();
}

// Separates two failures: a value that is not a string is a typeMismatch, while a string that
// fromRaw does not know is dataCorrupted and is quoted in the message.
template <typename Enum>
Enum enumValue(const json& j, const std::string& path, std::optional<Enum> (*fromRaw)(std::string_view),
               const char* typeLabel)
{
    const std::string raw = stringValue(j, path);
    if (auto e = fromRaw(raw))
        return *e;
    throw ExportDecodeError(DK::dataCorrupted, path,
                            std::string("Cannot initialize ") + typeLabel + " from invalid value \"" + raw + "\".");
}

} // namespace

// These three write the raw text that enumValue later looks up through the matching FromRaw
// function, so changing a raw value makes presets stored with the old one unreadable.
json toJSON(RasterFormat format) { return std::string(rawValue(format)); }
json toJSON(OutputStructure structure) { return std::string(rawValue(structure)); }
json toJSON(ManifestKind kind) { return std::string(rawValue(kind)); }

json toJSON(const ExportScale& scale)
{
    json j = json::object();
    j["factor"] = scale.factor;
    j["label"] = scale.label;
    // Left out rather than written as null; the reader treats both as no folder name.
    if (scale.folderName)
        j["folderName"] = *scale.folderName;
    return j;
}

json toJSON(const BaseSize& size)
{
    json j = json::object();
    switch (size.kind) {
    case BaseSize::Kind::viewBox: j["viewBox"] = json::object(); break;
    // The inner braces hold a string and a value, which nlohmann takes as one key and its value,
    // giving an object and not an array.
    case BaseSize::Kind::fixed: j["fixed"] = json{{"_0", size.n}}; break;
    case BaseSize::Kind::custom: j["custom"] = json{{"_0", size.n}}; break;
    }
    return j;
}

json toJSON(const NameTemplate& nameTemplate)
{
    json j = json::object();
    j["pattern"] = nameTemplate.pattern;
    return j;
}

json toJSON(const ExportPreset& preset)
{
    json j = json::object();
    j["id"] = preset.id.string();
    j["name"] = preset.name;
    json formats = json::array();
    for (RasterFormat f : preset.formats)
        formats.push_back(toJSON(f));
    j["formats"] = std::move(formats);
    json scales = json::array();
    for (const ExportScale& s : preset.scales)
        scales.push_back(toJSON(s));
    j["scales"] = std::move(scales);
    j["baseSize"] = toJSON(preset.baseSize);
    j["nameTemplate"] = toJSON(preset.nameTemplate);
    j["outputStructure"] = toJSON(preset.outputStructure);
    j["jpgBackgroundHex"] = preset.jpgBackgroundHex;
    j["jpgQuality"] = preset.jpgQuality;
    j["isBuiltin"] = preset.isBuiltin;
    // Written even when it is none, although the reader would accept its absence.
    j["manifest"] = toJSON(preset.manifest);
    j["adaptiveIconBackgroundHex"] = preset.adaptiveIconBackgroundHex;
    return j;
}

RasterFormat rasterFormatFromJSON(const json& j, const std::string& codingPath)
{
    return enumValue<RasterFormat>(j, codingPath, &rasterFormatFromRaw, "RasterFormat");
}

OutputStructure outputStructureFromJSON(const json& j, const std::string& codingPath)
{
    return enumValue<OutputStructure>(j, codingPath, &outputStructureFromRaw, "OutputStructure");
}

ManifestKind manifestKindFromJSON(const json& j, const std::string& codingPath)
{
    return enumValue<ManifestKind>(j, codingPath, &manifestKindFromRaw, "ManifestKind");
}

ExportScale exportScaleFromJSON(const json& j, const std::string& codingPath)
{
    requireObject(j, codingPath);
    ExportScale s;
    s.factor = doubleValue(required(j, "factor", codingPath), member(codingPath, "factor"));
    s.label = stringValue(required(j, "label", codingPath), member(codingPath, "label"));
    if (const json* folder = optional(j, "folderName"))
        s.folderName = stringValue(*folder, member(codingPath, "folderName"));
    return s;
}

BaseSize baseSizeFromJSON(const json& j, const std::string& codingPath)
{
    requireObject(j, codingPath);
    static constexpr std::string_view kKeys[] = {"viewBox", "fixed", "custom"};
    std::string_view found;
    int count = 0;
    // Counts known keys only, so an unknown key beside "fixed" does no harm, while {} and an
    // object with both "fixed" and "viewBox" are refused.
    for (std::string_view key : kKeys)
        if (j.contains(key)) {
            found = key;
            ++count;
        }
    if (count != 1)
        throw ExportDecodeError(DK::typeMismatch, codingPath, "Invalid number of keys found, expected one.");

    const std::string path = member(codingPath, found);
    // Exactly one key was found, so at() cannot miss. A null counts as present above and fails in
    // the next check, at a path such as "baseSize.fixed".
    const json& value = j.at(found);
    requireObject(value, path);
    // Whatever the inner object holds is ignored, as this kind carries no number.
    if (found == "viewBox")
        return BaseSize::viewBox();
    const std::int64_t n = int64Value(required(value, "_0", path), member(path, "_0"));
    return found == "fixed" ? BaseSize::fixed(n) : BaseSize::custom(n);
}

NameTemplate nameTemplateFromJSON(const json& j, const std::string& codingPath)
{
    requireObject(j, codingPath);
    return NameTemplate{stringValue(required(j, "pattern", codingPath), member(codingPath, "pattern"))};
}

ExportPreset exportPresetFromJSON(const json& j, const std::string& codingPath)
{
    requireObject(j, codingPath);
    ExportPreset p;

    const std::string idPath = member(codingPath, "id");
    const std::string idText = stringValue(required(j, "id", codingPath), idPath);
    auto id = Uuid::parse(idText);
    if (!id)
        throw ExportDecodeError(DK::dataCorrupted, idPath, "Attempted to decode UUID from invalid UUID string.");
    p.id = *id;

    p.name = stringValue(required(j, "name", codingPath), member(codingPath, "name"));

    const std::string formatsPath = member(codingPath, "formats");
    const json& formats = required(j, "formats", codingPath);
    // Needed before the loop: nlohmann gives a string or a number the size 1, so the loop would
    // index it and throw the library's own exception instead of ExportDecodeError.
    if (!formats.is_array())
        mismatch(formatsPath, "an array", formats);
    // One unknown format fails the whole preset, with a path such as "formats[1]"; an empty array
    // is accepted.
    for (std::size_t i = 0; i < formats.size(); ++i)
        p.formats.push_back(rasterFormatFromJSON(formats[i], element(formatsPath, i)));

    const std::string scalesPath = member(codingPath, "scales");
    const json& scales = required(j, "scales", codingPath);
    if (!scales.is_array())
        mismatch(scalesPath, "an array", scales);
    for (std::size_t i = 0; i < scales.size(); ++i)
        p.scales.push_back(exportScaleFromJSON(scales[i], element(scalesPath, i)));

    p.baseSize = baseSizeFromJSON(required(j, "baseSize", codingPath), member(codingPath, "baseSize"));
    p.nameTemplate = nameTemplateFromJSON(required(j, "nameTemplate", codingPath), member(codingPath, "nameTemplate"));
    p.outputStructure =
        outputStructureFromJSON(required(j, "outputStructure", codingPath), member(codingPath, "outputStructure"));
    p.jpgBackgroundHex =
        stringValue(required(j, "jpgBackgroundHex", codingPath), member(codingPath, "jpgBackgroundHex"));
    p.jpgQuality = doubleValue(required(j, "jpgQuality", codingPath), member(codingPath, "jpgQuality"));
    p.isBuiltin = boolValue(required(j, "isBuiltin", codingPath), member(codingPath, "isBuiltin"));

    // The defaults are set first and replaced only when a value is present. A value that is
    // present but of the wrong type still fails.
    p.manifest = ManifestKind::none;
    if (const json* m = optional(j, "manifest"))
        p.manifest = manifestKindFromJSON(*m, member(codingPath, "manifest"));
    p.adaptiveIconBackgroundHex = "#FFFFFFFF";
    if (const json* bg = optional(j, "adaptiveIconBackgroundHex"))
        p.adaptiveIconBackgroundHex = stringValue(*bg, member(codingPath, "adaptiveIconBackgroundHex"));
    return p;
}

} // namespace norv
