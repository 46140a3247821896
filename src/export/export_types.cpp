/*
 * Turns the export enumerations into text and back, works out base sizes and progress, builds
 * export errors and hashes the value types. The rawValue() switches are the only source of the raw
 * texts: parsing searches the kAll arrays for the case whose raw value matches. An ExportError
 * comes from a static factory that fills the fields of its kind and then calls finish(), which
 * composes the message from them. The hashes nest, progress using the job's hash and the job using
 * the scale's.
 */
#include "export/export_types.h"
#include "base/decimal_text.h"

#include <charconv>
#include <cmath>

namespace norv {

namespace {

// The comparison is exact, so "PNG" finds nothing while "png" does. A case left out of its kAll
// array can be written by rawValue() but never read back.
template <typename Enum, std::size_t N>
std::optional<Enum> fromRaw(const std::array<Enum, N>& all, std::string_view raw)
{
    for (Enum e : all)
        if (rawValue(e) == raw)
            return e;
    return std::nullopt;
}

} // namespace

std::string_view rawValue(RasterFormat format)
{
    // There is no default label, so a compiler can warn when a new case is not handled. The return
    // after the switch serves only a value outside the declared cases.
    switch (format) {
    case RasterFormat::png: return "png";
    case RasterFormat::webp: return "webp";
    case RasterFormat::jpg: return "jpg";
    case RasterFormat::pdf: return "pdf";
    case RasterFormat::avif: return "avif";
    }
    return "png";
}

std::string_view rawValue(OutputStructure structure)
{
    // Changing one of these texts makes outputStructureFromRaw() return nothing for text written
    // with the old one.
    switch (structure) {
    case OutputStructure::flat: return "flat";
    case OutputStructure::perFormat: return "perFormat";
    case OutputStructure::perScale: return "perScale";
    }
    return "flat";
}

std::string_view rawValue(ManifestKind kind)
{
    switch (kind) {
    case ManifestKind::none: return "none";
    case ManifestKind::iOSImageSet: return "iOSImageSet";
    case ManifestKind::iOSAppIcon: return "iOSAppIcon";
    case ManifestKind::webFavicon: return "webFavicon";
    case ManifestKind::androidAdaptive: return "androidAdaptive";
    }
    return "none";
}

std::string_view rawValue(PresetCategory category)
{
    switch (category) {
    case PresetCategory::web: return "web";
    case PresetCategory::iOS: return "iOS";
    case PresetCategory::android: return "android";
    case PresetCategory::custom: return "custom";
    }
    return "custom";
}

std::optional<RasterFormat> rasterFormatFromRaw(std::string_view raw) { return fromRaw(kAllRasterFormats, raw); }
std::optional<OutputStructure> outputStructureFromRaw(std::string_view raw) { return fromRaw(kAllOutputStructures, raw); }
std::optional<ManifestKind> manifestKindFromRaw(std::string_view raw) { return fromRaw(kAllManifestKinds, raw); }
std::optional<PresetCategory> presetCategoryFromRaw(std::string_view raw) { return fromRaw(kAllPresetCategories, raw); }

// Raw values double as file extensions, so changing one also changes the names of exported files.
std::string_view fileExtension(RasterFormat format) { return rawValue(format); }

std::string_view displayName(PresetCategory category)
{
    switch (category) {
    case PresetCategory::web: return "Web";
    case PresetCategory::iOS: return "iOS";
    case PresetCategory::android: return "Android";
    case PresetCategory::custom: return "Custom";
    }
    return "Custom";
}

std::string_view symbol(PresetCategory category)
{
    switch (category) {
    case PresetCategory::web: return "globe";
    case PresetCategory::iOS: return "applelogo";
    case PresetCategory::android: return "smartphone";
    case PresetCategory::custom: return "wrench.and.screwdriver";
    }
    return "wrench.and.screwdriver";
}

const ExportScale& ExportScale::x1()
{
    static const ExportScale s{1, "1x", std::nullopt};
    return s;
}

const ExportScale& ExportScale::x2()
{
    static const ExportScale s{2, "2x", std::nullopt};
    return s;
}

const ExportScale& ExportScale::x3()
{
    static const ExportScale s{3, "3x", std::nullopt};
    return s;
}

// Fixed and custom follow the same rule. With n = 48 a 24 × 12 view box gives 48 wide and 12 / 24
// × 48 = 24 high. The positive test avoids a division by zero and falls back to 48 × 48. The
// viewBox kind returns its input unchecked, even when a side is zero.
ExportSize BaseSize::resolve(ExportSize viewBox) const
{
    if (kind == Kind::viewBox)
        return viewBox;
    const double w = static_cast<double>(n);
    if (viewBox.width > 0 && viewBox.height > 0)
        return {w, (viewBox.height / viewBox.width) * w};
    return {w, w};
}

double ExportProgress::fraction() const
{
    // Both counts become doubles before the division, since 1 / 4 in integers would be 0 and not
    // 0.25.
    return total == 0 ? 0.0 : static_cast<double>(completed) / static_cast<double>(total);
}

// ---------------------------------------------------------------------------------------

ExportError::ExportError(Kind kind) : kind_(kind) {}

namespace {

// The underlying error's own what(), kept whole for the log (the user's line is errorText()).
std::string underlyingText(const std::exception_ptr& error)
{
    // Rethrowing a null exception_ptr is undefined behaviour, so null is answered first.
    if (!error)
        return "unknown error";
    // An exception_ptr gives no direct access to its exception; rethrowing and catching it here is
    // the way to read its text. Types not derived from std::exception have no what() and get the
    // general text.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

} // namespace

ExportError ExportError::unsupportedFormat(RasterFormat format)
{
    ExportError e(Kind::unsupportedFormat);
    e.format_ = format;
    // Must come after the fields are set, because the message is composed from them once and not
    // updated later.
    e.finish();
    return e;
}

ExportError ExportError::renderFailed(ExportJob job, std::exception_ptr underlying)
{
    ExportError e(Kind::renderFailed);
    e.job_ = std::move(job);
    // Read before the pointer is moved on the next line; afterwards the parameter would be null
    // and the text would be "unknown error".
    e.underlyingText_ = underlyingText(underlying);
    e.underlying_ = std::move(underlying);
    e.finish();
    return e;
}

// For a failure known only as text: underlying() stays null, while the message has the same form
// as in the other overload.
ExportError ExportError::renderFailed(ExportJob job, std::string underlyingDescription)
{
    ExportError e(Kind::renderFailed);
    e.job_ = std::move(job);
    e.underlyingText_ = std::move(underlyingDescription);
    e.finish();
    return e;
}

ExportError ExportError::writeFailed(std::filesystem::path url, std::exception_ptr underlying)
{
    ExportError e(Kind::writeFailed);
    e.url_ = std::move(url);
    // As in renderFailed, the text has to be taken before the pointer is moved away.
    e.underlyingText_ = underlyingText(underlying);
    e.underlying_ = std::move(underlying);
    e.finish();
    return e;
}

ExportError ExportError::writeFailed(std::filesystem::path url, std::string underlyingDescription)
{
    ExportError e(Kind::writeFailed);
    e.url_ = std::move(url);
    e.underlyingText_ = std::move(underlyingDescription);
    e.finish();
    return e;
}

ExportError ExportError::cancelled()
{
    ExportError e(Kind::cancelled);
    e.finish();
    return e;
}

std::string ExportError::description() const { return what_; }

// Stores the finished message in what_, so that what(), which is noexcept, can hand out a pointer
// without building a string. That pointer lasts only as long as the error object and its text.
void ExportError::finish()
{
    switch (kind_) {
    case Kind::unsupportedFormat:
        what_ = std::string(rawValue(format_)) + " not supported";
        break;
    case Kind::renderFailed: {
        // Only the file name goes into this message, whereas writeFailed shows the full path. Both
        // factories set the job; without one the name is empty and the size is left out.
        std::string name = job_ ? job_->outputURL.filename().string() : std::string();
        what_ = "rendering " + name;
        if (job_)
            what_ += " (" + decimalText(job_->pixelWidth) + "x" + decimalText(job_->pixelHeight) + ")";
        what_ += " failed: " + underlyingText_;
        break;
    }
    case Kind::writeFailed:
        what_ = "could not write " + url_.string() + ": " + underlyingText_;
        break;
    case Kind::cancelled:
        what_ = "cancelled";
        break;
    }
}

bool isSafePathComponent(std::string_view name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    // The view carries its length, so a NUL in the middle of the name is found too.
    return name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

} // namespace norv

using norv::export_detail::hashCombine;

std::size_t std::hash<norv::ExportScale>::operator()(const norv::ExportScale& s) const noexcept
{
    std::size_t h = std::hash<double>{}(s.factor);
    hashCombine(h, std::hash<std::string>{}(s.label));
    // The added 1 keeps a folder name whose hash is 0 apart from an absent one, which counts as 0.
    hashCombine(h, s.folderName ? std::hash<std::string>{}(*s.folderName) + 1 : 0);
    return h;
}

std::size_t std::hash<norv::BaseSize>::operator()(const norv::BaseSize& b) const noexcept
{
    // Starting from the kind keeps fixed(48) and custom(48), which compare unequal, from sharing a
    // hash by design.
    std::size_t h = static_cast<std::size_t>(b.kind);
    hashCombine(h, std::hash<std::int64_t>{}(b.n));
    return h;
}

std::size_t std::hash<norv::ExportJob>::operator()(const norv::ExportJob& j) const noexcept
{
    std::size_t h = std::hash<std::string>{}(j.basename);
    hashCombine(h, static_cast<std::size_t>(j.format));
    hashCombine(h, std::hash<norv::ExportScale>{}(j.scale));
    hashCombine(h, std::hash<std::int64_t>{}(j.pixelWidth));
    hashCombine(h, std::hash<std::int64_t>{}(j.pixelHeight));
    hashCombine(h, std::hash<std::string>{}(j.jpgBackgroundHex));
    hashCombine(h, std::hash<double>{}(j.jpgQuality));
    // Paths compare element by element, so "a//b" equals "a/b". hash_value() respects that, where
    // hashing the path's text would give equal jobs different hashes.
    hashCombine(h, std::filesystem::hash_value(j.outputURL));
    return h;
}

std::size_t std::hash<norv::ExportProgress>::operator()(const norv::ExportProgress& p) const noexcept
{
    std::size_t h = std::hash<std::int64_t>{}(p.completed);
    hashCombine(h, std::hash<std::int64_t>{}(p.total));
    // An absent job counts as 0 and a present one as its hash plus 1, as with the folder name of a
    // scale.
    hashCombine(h, p.currentJob ? std::hash<norv::ExportJob>{}(*p.currentJob) + 1 : 0);
    return h;
}
