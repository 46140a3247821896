/*
 * Writes the files that accompany exported images: iOS JSON, a web manifest with an ICO and a
 * README, or Android XML. emit picks an emitter by the preset's manifest kind, and the emitter
 * takes what it needs from the plan. Each target path passes through inside, which checks it and
 * makes its folders, before the file is written atomically. The web emitter reads exported PNG
 * files back from disk, so the images must be written before emit runs. files names the targets
 * without touching the disk and must be kept in step with the emitters' file names.
 */
#include "export/manifest_writer.h"
#include "base/decimal_text.h"

#include "base/atomic_file_writer.h"
#include "base/path_containment.h"
#include "export/ico_encoder.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace norv {

namespace {

constexpr std::string_view kAndroidNamespace = "http://schemas.android.com/apk/res/android";

std::string pixelSize(const ExportJob& job) { return decimalText(job.pixelWidth) + "x" + decimalText(job.pixelHeight); }

// The scale factor cut towards zero, as a decimal integer followed by "x".
std::string scaleText(double factor)
{
    // std::to_chars would print infinity and NaN as words, which would end up in the manifest as a
    // scale.
    if (!std::isfinite(factor))
        throw ManifestError(ManifestError::Kind::invalidScale, "Scale factor is not a finite number");
    // The largest double has 309 digits before the point, so with a sign it still fits and ec
    // needs no test.
    char buffer[512];
    // A factor of 2.9 is cut to 2 and gives "2x".
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, std::trunc(factor), std::chars_format::fixed, 0);
    std::string text(buffer, end);
    // A factor such as -0.5 is cut to negative zero, which std::to_chars prints with its sign.
    if (text == "-0")
        text = "0";
    return text + "x";
}

std::string fileName(const ExportJob& job) { return job.outputURL.filename().string(); }

// Where a manifest file of the plan goes: checked against the plan's folder (a link on the
// way, or at the file itself, must not lead out of it) before its folders are made.
fs::path inside(const ExportPlan& plan, const fs::path& relative)
{
    const fs::path target = plan.destination / relative;
    if (!FolderBoundary(plan.destination).containsBelow(target))
        throw ExportError::writeFailed(target, "a symbolic link leads outside the export folder " +
                                                   plan.destination.string());
    // For a plain file name the parent is the export folder itself. Folders that already exist are
    // no error.
    fs::create_directories(target.parent_path());
    return target;
}

// Pretty-printed with sorted keys (nlohmann's objects keep keys in order).
void writeJSON(const fs::path& target, const nlohmann::json& value)
{
    std::string text;
    try {
        // dump throws on text that is not valid UTF-8, which a file name may contain. The text is
        // built in full before the target is written, so such a failure leaves an existing file as
        // it was.
        text = value.dump(2);
    } catch (const nlohmann::json::exception& e) {
        throw ManifestError(ManifestError::Kind::encodingFailed,
                            "Cannot encode " + target.filename().string() + ": " + e.what());
    }
    writeFileAtomically(target, text);
}

nlohmann::json info() { return {{"author", "norv"}, {"version", 1}}; }

// Each PNG job gives one entry, in plan order. With no PNG job the file is still written, with an
// empty image list.
void emitIOSImageSet(const ExportPlan& plan)
{
    nlohmann::json images = nlohmann::json::array();
    for (const ExportJob& job : plan.jobs)
        if (job.format == RasterFormat::png)
            images.push_back({{"filename", fileName(job)}, {"idiom", "universal"}, {"scale", scaleText(job.scale.factor)}});
    // nlohmann reads a braced list as an object when each element is a pair that starts with a
    // string, as here.
    writeJSON(inside(plan, "Contents.json"), {{"images", images}, {"info", info()}});
}

// Describes the first PNG job and ignores the rest; with no PNG job it writes no file.
void emitIOSAppIcon(const ExportPlan& plan)
{
    for (const ExportJob& job : plan.jobs) {
        if (job.format != RasterFormat::png)
            continue;
        nlohmann::json image = {
            {"filename", fileName(job)}, {"idiom", "universal"}, {"platform", "ios"}, {"size", pixelSize(job)}};
        // The array is asked for by name because bare braces around a single json value can be
        // taken as that value itself.
        writeJSON(inside(plan, "Contents.json"), {{"images", nlohmann::json::array({image})}, {"info", info()}});
        return;
    }
}

// The whole file, or nothing when it cannot be read.
std::optional<std::vector<std::uint8_t>> readBack(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration. An empty file gives an empty vector, which still counts as read.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return std::nullopt;
    return bytes;
}

// The README's link lines name only files this export wrote: the ICO when one was made,
// and each PNG link with the file's own name and pixel size.
std::string faviconReadme(std::string_view basename, const ExportPlan& plan, bool wroteICO)
{
    // Jobs are found by their scale label, not by their pixels, and the first match wins. The link
    // then shows the real size: a job labelled 32 that measures 32 by 20 pixels is listed as
    // 32x20. The pointer leads into plan.jobs, so it is good only while the plan lives.
    auto pngJob = [&plan](std::string_view label) -> const ExportJob* {
        for (const ExportJob& job : plan.jobs)
            if (job.format == RasterFormat::png && job.scale.label == label)
                return &job;
        return nullptr;
    };
    auto href = [&plan](const ExportJob& job) {
        // generic_string gives forward slashes on every platform, as a URL needs: icons/a.png
        // below the export folder becomes /icons/a.png.
        return "/" + job.outputURL.lexically_relative(plan.destination).generic_string();
    };
    std::vector<std::string> lines = {
        "# " + std::string(basename) + " favicon bundle",
        "",
        "Drop these files at the site root, then paste into <head>:",
        "",
        "```html",
    };
    if (wroteICO)
        lines.push_back("<link rel=\"icon\" href=\"/favicon.ico\" sizes=\"any\">");
    for (const char* label : {"16", "32"})
        if (const ExportJob* job = pngJob(label))
            lines.push_back("<link rel=\"icon\" type=\"image/png\" sizes=\"" + pixelSize(*job) + "\" href=\"" +
                            href(*job) + "\">");
    if (const ExportJob* job = pngJob("180"))
        lines.push_back("<link rel=\"apple-touch-icon\" sizes=\"" + pixelSize(*job) + "\" href=\"" + href(*job) + "\">");
    // This link needs no condition, since emitWebFavicon writes the manifest before it asks for
    // this text.
    lines.push_back("<link rel=\"manifest\" href=\"/manifest.webmanifest\">");
    lines.push_back("```");
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            text += '\n';
        text += lines[i];
    }
    return text;
}

// The README comes last because its ICO link depends on whether any frame was found and the ICO
// written.
void emitWebFavicon(const ExportPlan& plan, std::string_view basename)
{
    nlohmann::json icons = nlohmann::json::array();
    for (const ExportJob& job : plan.jobs)
        if (job.format == RasterFormat::png)
            icons.push_back({{"src", fileName(job)}, {"sizes", pixelSize(job)}, {"type", "image/png"}});
    writeJSON(inside(plan, "manifest.webmanifest"),
              {{"icons", icons}, {"name", basename}, {"short_name", basename}});

    std::vector<ICOEncoder::Image> images;
    // The outer loop fixes the frame order whatever the order of the plan: PNG jobs of 48, 180 and
    // 16 pixels square give frames 16 and 48, and 180 is left out.
    for (std::int64_t size : {16, 32, 48}) {
        for (const ExportJob& job : plan.jobs) {
            if (job.format != RasterFormat::png || job.pixelWidth != size || job.pixelHeight != size)
                continue;
            // An unreadable file costs only its own frame; the other sizes still go into the ICO.
            if (auto bytes = readBack(job.outputURL))
                images.push_back({std::move(*bytes), size, size});
            break; // only the first matching job counts, readable or not
        }
    }
    // A non-square icon has no square frames, so there is no ICO, and nothing may link one.
    const bool wroteICO = !images.empty();
    if (wroteICO) {
        // There are at most three frames, all with positive sizes, so of the encoder's limits only
        // the one on total size can be met here.
        const auto ico = ICOEncoder::encode(images);
        writeFileAtomically(inside(plan, "favicon.ico"),
                            std::string_view(reinterpret_cast<const char*>(ico.data()), ico.size()));
    }
    writeFileAtomically(inside(plan, "README.md"), faviconReadme(basename, plan, wroteICO));
}

void emitAndroidAdaptive(const ExportPlan& plan, std::string_view backgroundHex)
{
    // The colour goes into the XML as written; anything but a colour could break the file
    // or inject markup, so it is checked before any file is touched.
    if (!PostExportManifest::isValidAndroidColor(backgroundHex))
        throw ManifestError(ManifestError::Kind::invalidAdaptiveIconBackground,
                            "Invalid adaptive icon background colour \"" + std::string(backgroundHex) +
                                "\": use #RRGGBB or #AARRGGBB");
    // Both places are checked before either file is written.
    const fs::path launcher = inside(plan, fs::path("mipmap-anydpi-v26") / "ic_launcher.xml");
    const fs::path background = inside(plan, fs::path("values") / "ic_launcher_background.xml");
    // The @color reference must match the name of the color element in the second file. The
    // foreground it refers to is a mipmap that this function does not write.
    writeFileAtomically(launcher,
                        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                        "<adaptive-icon xmlns:android=\"" + std::string(kAndroidNamespace) + "\">\n"
                        "    <background android:drawable=\"@color/ic_launcher_background\"/>\n"
                        "    <foreground android:drawable=\"@mipmap/ic_launcher_foreground\"/>\n"
                        "</adaptive-icon>");
    writeFileAtomically(background,
                        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                        "<resources>\n"
                        "    <color name=\"ic_launcher_background\">" + std::string(backgroundHex) + "</color>\n"
                        "</resources>");
}

} // namespace

ManifestError::ManifestError(Kind k, std::string m)
    : kind(k), message(std::move(m))
{
}

// These are the files emit may write, not those it surely will: favicon.ico is listed even when no
// square frame exists, and Contents.json even when an app icon plan has no PNG job.
std::vector<fs::path> PostExportManifest::files(const ExportPreset& preset, const ExportPlan& plan)
{
    const auto at = [&](std::initializer_list<const char*> names) {
        std::vector<fs::path> paths;
        for (const char* name : names)
            paths.push_back(plan.destination / fs::path(name));
        return paths;
    };
    switch (preset.manifest) {
    case ManifestKind::none:
        return {};
    case ManifestKind::iOSImageSet:
    case ManifestKind::iOSAppIcon:
        return at({"Contents.json"});
    case ManifestKind::webFavicon:
        return at({"manifest.webmanifest", "favicon.ico", "README.md"});
    case ManifestKind::androidAdaptive:
        return at({"mipmap-anydpi-v26/ic_launcher.xml", "values/ic_launcher_background.xml"});
    }
    return {};
}

bool PostExportManifest::isValidAndroidColor(std::string_view hex)
{
    // The sign plus six or eight digits: #1A2B3C passes, while #FFF and 1A2B3C fail. An empty view
    // also ends here, so hex[0] below can be read.
    if (hex.size() != 7 && hex.size() != 9)
        return false;
    if (hex[0] != '#')
        return false;
    // Explicit ranges do not depend on the locale, and they reject bytes beyond ASCII even where
    // char is signed.
    for (char c : hex.substr(1))
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return false;
    return true;
}

// Exceptions from the emitters pass straight to the caller. Only the web kind uses basename, and
// only the Android kind reads the preset's background colour.
void PostExportManifest::emit(const ExportPreset& preset, const ExportPlan& plan, std::string_view basename)
{
    switch (preset.manifest) {
    case ManifestKind::none:
        return;
    case ManifestKind::iOSImageSet:
        emitIOSImageSet(plan);
        return;
    case ManifestKind::iOSAppIcon:
        emitIOSAppIcon(plan);
        return;
    case ManifestKind::webFavicon:
        emitWebFavicon(plan, basename);
        return;
    case ManifestKind::androidAdaptive:
        emitAndroidAdaptive(plan, preset.adaptiveIconBackgroundHex);
        return;
    }
}

} // namespace norv
