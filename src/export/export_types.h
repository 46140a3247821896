#pragma once
// The small value types every export recipe and export job is built from: output formats,
// scale steps, base-size rules, folder layouts, manifest kinds, preset sections, and the
// job, plan, progress and error records of an export run.
#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error_text.h"

namespace norv {

// Largest pixel count of one side of an exported image, and of a whole image. A job beyond
// either fails before anything is rendered, so no preset or document can make the export
// allocate without bound (the area limit is 256 MiB as RGBA).
inline constexpr std::int64_t kMaxExportPixelSide = 16384;
inline constexpr std::int64_t kMaxExportPixelArea = std::int64_t{8192} * 8192;

// ---------------------------------------------------------------------------------------
// Enumerations with text raw values (stored as JSON strings where stored at all).

enum class RasterFormat : std::uint8_t { png, webp, jpg, pdf, avif };
enum class OutputStructure : std::uint8_t { flat, perFormat, perScale };
enum class ManifestKind : std::uint8_t { none, iOSImageSet, iOSAppIcon, webFavicon, androidAdaptive };
enum class PresetCategory : std::uint8_t { web, iOS, android, custom };

// The raw value of a case ("png", "perScale", "iOSImageSet", "android" …).
std::string_view rawValue(RasterFormat format);
std::string_view rawValue(OutputStructure structure);
std::string_view rawValue(ManifestKind kind);
std::string_view rawValue(PresetCategory category);

// Text to case, exact and case-sensitive; nullopt for any other text.
std::optional<RasterFormat> rasterFormatFromRaw(std::string_view raw);
std::optional<OutputStructure> outputStructureFromRaw(std::string_view raw);
std::optional<ManifestKind> manifestKindFromRaw(std::string_view raw);
std::optional<PresetCategory> presetCategoryFromRaw(std::string_view raw);

// Every case, in declaration order.
inline constexpr std::array<RasterFormat, 5> kAllRasterFormats = {
    RasterFormat::png, RasterFormat::webp, RasterFormat::jpg, RasterFormat::pdf, RasterFormat::avif};
inline constexpr std::array<OutputStructure, 3> kAllOutputStructures = {
    OutputStructure::flat, OutputStructure::perFormat, OutputStructure::perScale};
inline constexpr std::array<ManifestKind, 5> kAllManifestKinds = {
    ManifestKind::none, ManifestKind::iOSImageSet, ManifestKind::iOSAppIcon, ManifestKind::webFavicon,
    ManifestKind::androidAdaptive};
inline constexpr std::array<PresetCategory, 4> kAllPresetCategories = {
    PresetCategory::web, PresetCategory::iOS, PresetCategory::android, PresetCategory::custom};

// The file extension of a format: its raw value.
std::string_view fileExtension(RasterFormat format);
// Section title of a category ("Web", "iOS", "Android", "Custom").
std::string_view displayName(PresetCategory category);
// Name of the icon shown beside a category's section title.
std::string_view symbol(PresetCategory category);

// ---------------------------------------------------------------------------------------

// One scale step of a preset.
struct ExportScale {
    double factor = 1;                     // multiplier applied to the base size
    std::string label;                     // "{scaleLabel}"; "@" + label names its folder
    std::optional<std::string> folderName; // folder of the perScale layout, when set

    // The ready-made 1x, 2x and 3x steps (no folder name).
    static const ExportScale& x1();
    static const ExportScale& x2();
    static const ExportScale& x3();

    bool operator==(const ExportScale&) const = default;
};

// A width and height in (fractional) pixels or view-box units.
struct ExportSize {
    double width = 0;
    double height = 0;

    bool operator==(const ExportSize&) const = default;
};

// The rule for a preset's base pixel size.
struct BaseSize {
    enum class Kind : std::uint8_t { viewBox, fixed, custom };

    Kind kind = Kind::viewBox;
    std::int64_t n = 0; // base width in pixels for fixed and custom; 0 for viewBox

    static BaseSize viewBox() { return {}; }
    static BaseSize fixed(std::int64_t n) { return {Kind::fixed, n}; }
    static BaseSize custom(std::int64_t n) { return {Kind::custom, n}; }

    // The base size for a document of this view-box size: the view box itself, or width n
    // with the view box's aspect (n × n when either side is not positive).
    ExportSize resolve(ExportSize viewBox) const;

    bool operator==(const BaseSize&) const = default;
};

// ---------------------------------------------------------------------------------------

// One output file of an export.
struct ExportJob {
    std::string basename;             // the stem the file name was rendered from
    RasterFormat format = RasterFormat::png;
    ExportScale scale;                // a copy of the preset's step
    std::int64_t pixelWidth = 0;
    std::int64_t pixelHeight = 0;
    std::string jpgBackgroundHex;     // from the preset
    double jpgQuality = 0;            // from the preset
    std::filesystem::path outputURL;  // full path of the file to write

    bool operator==(const ExportJob&) const = default;
};

// The jobs of one preset for one document, in planning order, and the folder they go to.
struct ExportPlan {
    std::vector<ExportJob> jobs;
    std::filesystem::path destination;

    bool operator==(const ExportPlan&) const = default;
};

// Where a running export stands; currentJob is absent in the final report.
struct ExportProgress {
    std::int64_t completed = 0;
    std::int64_t total = 0;
    std::optional<ExportJob> currentJob;

    // completed ÷ total, or 0 when total is 0.
    double fraction() const;

    bool operator==(const ExportProgress&) const = default;
};

// ---------------------------------------------------------------------------------------

// An export failure. The underlying error of renderFailed and writeFailed is kept both as
// the original exception (so callers can inspect its type) and as its one-line text.
class ExportError : public std::exception, public DescribedError {
public:
    enum class Kind : std::uint8_t { unsupportedFormat, renderFailed, writeFailed, cancelled };

    static ExportError unsupportedFormat(RasterFormat format);
    static ExportError renderFailed(ExportJob job, std::exception_ptr underlying);
    static ExportError renderFailed(ExportJob job, std::string underlyingDescription);
    static ExportError writeFailed(std::filesystem::path url, std::exception_ptr underlying);
    static ExportError writeFailed(std::filesystem::path url, std::string underlyingDescription);
    static ExportError cancelled();

    Kind kind() const { return kind_; }
    // The format of unsupportedFormat (png otherwise).
    RasterFormat format() const { return format_; }
    // The job of renderFailed.
    const std::optional<ExportJob>& job() const { return job_; }
    // The file location of writeFailed.
    const std::filesystem::path& url() const { return url_; }
    // The original error of renderFailed and writeFailed, when one was given.
    const std::exception_ptr& underlying() const { return underlying_; }
    // One line describing the underlying error (empty for the other cases).
    const std::string& underlyingDescription() const { return underlyingText_; }

    // One line for a toast or log, e.g. "webp not supported".
    std::string description() const;
    std::string userText() const override { return description(); }
    const char* what() const noexcept override { return what_.c_str(); }

private:
    ExportError(Kind kind);
    void finish();

    Kind kind_;
    RasterFormat format_ = RasterFormat::png;
    std::optional<ExportJob> job_;
    std::filesystem::path url_;
    std::exception_ptr underlying_;
    std::string underlyingText_;
    std::string what_;
};


// ---------------------------------------------------------------------------------------

// Whether a text can stand as one file or folder name inside an export destination: not
// empty, not "." or "..", and free of "/" and NUL (so it can neither climb out of the
// destination, name an absolute path, nor be cut short by the operating system).
bool isSafePathComponent(std::string_view name);

namespace export_detail {
inline void hashCombine(std::size_t& seed, std::size_t value)
{
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}
} // namespace export_detail

} // namespace norv

template <> struct std::hash<norv::ExportScale> {
    std::size_t operator()(const norv::ExportScale& s) const noexcept;
};
template <> struct std::hash<norv::BaseSize> {
    std::size_t operator()(const norv::BaseSize& b) const noexcept;
};
template <> struct std::hash<norv::ExportJob> {
    std::size_t operator()(const norv::ExportJob& j) const noexcept;
};
template <> struct std::hash<norv::ExportProgress> {
    std::size_t operator()(const norv::ExportProgress& p) const noexcept;
};
