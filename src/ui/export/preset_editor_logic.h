#pragma once
// The preset editor as a plain view-model: a working copy of one preset edited by the
// sheet's controls, the checks that decide whether it may be saved (each refused preset
// says why), and the preset that Save stores.
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

#include "export/export_preset.h"

namespace norv {

enum class BaseSizeMode { viewBox, fixed };

// "Source viewBox", "Fixed pixel size".
QString baseSizeModeLabel(BaseSizeMode mode);

// The text of the row that adds a new scale.
struct ScaleDraft {
    QString factor = QStringLiteral("1.0");
    QString label = QStringLiteral("1x");
    QString folder;

    bool operator==(const ScaleDraft&) const = default;
};

// The formats the editor offers; WebP is no longer written, so it has no toggle.
inline constexpr std::array<RasterFormat, 4> kEditableFormats{RasterFormat::png, RasterFormat::jpg, RasterFormat::pdf,
                                                               RasterFormat::avif};
inline constexpr int kQuickScaleFactors[] = {1, 2, 3, 4};
inline constexpr int kMinFixedSize = 8;
inline constexpr int kMaxFixedSize = 4096;

class PresetEditorModel {
public:
    PresetEditorModel(ExportPreset preset, bool isExisting);

    ExportPreset preset;
    int fixedSize = 64;
    BaseSizeMode baseSizeMode = BaseSizeMode::viewBox;
    ScaleDraft scaleDraft;

    bool isExisting() const { return isExisting_; }
    // "Edit preset" or "New preset".
    QString title() const;

    // Copies the preset's base size into the mode and the pixel size (once, when shown).
    void syncFromPreset();
    // Writes the mode and pixel size back into the base size and drops WebP.
    void applyToPreset();
    // The preset as Save would store it (the working copy is left as it is).
    ExportPreset presetToSave() const;

    // Why the preset cannot be saved, one clear line each; empty when Save is enabled.
    // Besides a blank name, no format (WebP does not count) and no scale, the export's own
    // checks of names, template and scales, and two files planned onto one path.
    QStringList problems() const;
    bool isValid() const { return problems().isEmpty(); }

    bool formatOn(RasterFormat format) const;
    // On appends the format when missing; off removes every occurrence.
    void setFormat(RasterFormat format, bool on);

    // Adds factor n labelled "nx" unless a scale with that factor exists; true when added.
    bool addQuickScale(int n);

    // The factor as the shortest text that reads back to the same number ("1.0", "1.5").
    static QString factorText(double factor);
    // Row edits; an index that no longer exists is ignored. A factor text that does not
    // parse leaves the factor as it was.
    void setScaleFactorText(qsizetype index, const QString& text);
    void setScaleLabel(qsizetype index, const QString& label);
    void setScaleFolder(qsizetype index, const QString& folder);
    void removeScale(qsizetype index);

    // Appends the draft when its factor parses above 0 and its label is not empty, then
    // resets the draft; true when added. Otherwise nothing changes.
    bool addDraftScale();

    // The PDF note shows only while PDF is on; the JPG section while JPG is on; the Android
    // section for presets carrying the adaptive-icon manifest.
    bool showsPDFNote() const { return formatOn(RasterFormat::pdf); }
    bool showsJPGSection() const { return formatOn(RasterFormat::jpg); }
    bool showsAndroidSection() const { return preset.manifest == ManifestKind::androidAdaptive; }

private:
    bool isExisting_;
};

} // namespace norv
