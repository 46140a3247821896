#pragma once
// An export recipe: formats × scales of a base size, file names, folder layout, JPEG
// settings and the manifest written afterwards. Eight built-ins with fixed ids, plus the
// user's own presets kept by ExportPresetStore.
#include "export/export_types.h"
#include "export/name_template.h"
#include "base/uuid.h"

#include <string>
#include <vector>

namespace norv {

struct ExportPreset {
    // The most files one preset may make for one document (formats × scales).
    static constexpr std::size_t kMaxJobs = 4096;

    Uuid id;
    std::string name;
    std::vector<RasterFormat> formats;
    std::vector<ExportScale> scales;
    BaseSize baseSize;
    NameTemplate nameTemplate;
    OutputStructure outputStructure = OutputStructure::flat;
    std::string jpgBackgroundHex;
    double jpgQuality = 0;
    bool isBuiltin = false;
    ManifestKind manifest = ManifestKind::none;
    std::string adaptiveIconBackgroundHex;

    // The eight built-ins in list order: Web, iOS, Android, iOS ImageSet, iOS AppIcon,
    // Web Favicon, Android Launcher, Android Adaptive. Made once, then shared.
    static const std::vector<ExportPreset>& builtins();
    static const ExportPreset& builtinWeb();
    static const ExportPreset& builtinIOS();
    static const ExportPreset& builtinAndroid();
    static const ExportPreset& builtinIOSImageSet();
    static const ExportPreset& builtinWebFavicon();
    static const ExportPreset& builtinAndroidLauncher();
    static const ExportPreset& builtinIOSAppIcon();
    static const ExportPreset& builtinAndroidAdaptive();

    // The picker section: custom unless built-in with one of the eight built-in ids.
    PresetCategory category() const;

    // Every reason this preset cannot be used safely, one line each (empty when usable):
    // names, labels, folder names and the file-name template that could put "/", "..",
    // NUL or an empty name into an output path, text that is not UTF-8, scale factors or
    // base widths outside the export's pixel bounds, and more than kMaxJobs files.
    std::vector<std::string> problems() const;

    bool operator==(const ExportPreset&) const = default;
};

} // namespace norv

template <> struct std::hash<norv::ExportPreset> {
    std::size_t operator()(const norv::ExportPreset& p) const noexcept;
};
