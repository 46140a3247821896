#pragma once
// The stored JSON forms of the export value types and presets (as kept in "presets.json").
// Writing gives nlohmann::json values (objects keep their keys sorted); reading checks
// every JSON type and fails with ExportDecodeError naming where the bad value sits.
#include "export/export_preset.h"
#include "export/export_types.h"
#include "export/name_template.h"

#include <nlohmann/json.hpp>

#include <exception>
#include <string>
#include "base/error_text.h"

namespace norv {

// A stored value that cannot be read. codingPath names the value, e.g. "[2].baseSize".
struct ExportDecodeError : std::exception, DescribedError {
    enum class Kind : std::uint8_t { typeMismatch, keyNotFound, valueNotFound, dataCorrupted };

    Kind kind = Kind::dataCorrupted;
    std::string codingPath;
    std::string message;

    ExportDecodeError(Kind k, std::string path, std::string m);

    // The message, followed by " (at <path>)" when the path is not empty.
    std::string description() const { return what_; }
    std::string userText() const override { return description(); }
    const char* what() const noexcept override { return what_.c_str(); }

private:
    std::string what_;
};

nlohmann::json toJSON(RasterFormat format);
nlohmann::json toJSON(OutputStructure structure);
nlohmann::json toJSON(ManifestKind kind);
// {"factor": …, "label": …} plus "folderName" only when present.
nlohmann::json toJSON(const ExportScale& scale);
// {"viewBox": {}}, {"fixed": {"_0": n}} or {"custom": {"_0": n}}.
nlohmann::json toJSON(const BaseSize& size);
// {"pattern": …}
nlohmann::json toJSON(const NameTemplate& nameTemplate);
// All twelve keys; the id in upper case.
nlohmann::json toJSON(const ExportPreset& preset);

// Readers: each throws ExportDecodeError, with codingPath as the prefix of its paths.
RasterFormat rasterFormatFromJSON(const nlohmann::json& j, const std::string& codingPath = {});
OutputStructure outputStructureFromJSON(const nlohmann::json& j, const std::string& codingPath = {});
ManifestKind manifestKindFromJSON(const nlohmann::json& j, const std::string& codingPath = {});
ExportScale exportScaleFromJSON(const nlohmann::json& j, const std::string& codingPath = {});
BaseSize baseSizeFromJSON(const nlohmann::json& j, const std::string& codingPath = {});
NameTemplate nameTemplateFromJSON(const nlohmann::json& j, const std::string& codingPath = {});
// Missing or null "manifest" gives none, missing or null "adaptiveIconBackgroundHex" gives
// "#FFFFFFFF"; every other key is required. Unknown keys are ignored.
ExportPreset exportPresetFromJSON(const nlohmann::json& j, const std::string& codingPath = {});

} // namespace norv
