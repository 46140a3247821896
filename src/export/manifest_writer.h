#pragma once
// The side files written after an export plan's images: an asset-catalog "Contents.json"
// (image set or app icon), a web favicon bundle ("manifest.webmanifest", "favicon.ico",
// "README.md") or the two resource XML files of an Android adaptive icon. Every file is
// written atomically and replaces one of the same name.
#include "export/export_preset.h"
#include "export/export_types.h"

#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>
#include "base/error_text.h"

// A member is named "emit", which Qt's keyword macro would rewrite in a file that read Qt's
// headers first: the macro is lifted while this header is read.
#pragma push_macro("emit")
#undef emit

namespace norv {

// A manifest that cannot be made from its inputs. (File-system failures arrive as
// std::filesystem::filesystem_error, ICO limits as ICOEncodeError.)
struct ManifestError : std::exception, DescribedError {
    enum class Kind {
        invalidAdaptiveIconBackground, // not "#RRGGBB" or "#AARRGGBB"
        invalidScale,                  // a scale factor that is not a finite number
        encodingFailed,                // JSON text that cannot be encoded (not UTF-8)
    };
    Kind kind;
    std::string message;

    ManifestError(Kind kind, std::string message);
    const std::string& description() const { return message; }
    std::string userText() const override { return description(); }
    const char* what() const noexcept override { return message.c_str(); }
};

struct PostExportManifest {
    PostExportManifest() = delete;

    // Writes the manifest of preset.manifest for a plan whose jobs have all been written
    // (the favicon step reads the PNG files back) into plan.destination; none writes
    // nothing. Stops at the first failing file, keeping the files written before it.
    static void emit(const ExportPreset& preset, const ExportPlan& plan, std::string_view basename);

    // Every file emit may write for the plan (an item that fails takes them back).
    static std::vector<std::filesystem::path> files(const ExportPreset& preset, const ExportPlan& plan);

    // Whether a text is an Android colour resource value we write: "#" and 6 or 8 hex digits.
    static bool isValidAndroidColor(std::string_view hex);
};

} // namespace norv

#pragma pop_macro("emit")
