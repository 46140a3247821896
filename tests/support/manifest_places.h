#pragma once
// Every place a post-export manifest writes, below its plan's folder: each manifest file and
// each folder made for one, with the preset that writes it; and a way to make one a link out.
#include "export/export_preset.h"

#include <filesystem>
#include <vector>

namespace norv::test {

struct ManifestPlace {
    const ExportPreset& preset;
    const char* path; // below the plan's folder
    bool folder;
};

inline std::vector<ManifestPlace> manifestPlaces()
{
    return {
        {ExportPreset::builtinAndroidAdaptive(), "mipmap-anydpi-v26", true},
        {ExportPreset::builtinAndroidAdaptive(), "values", true},
        {ExportPreset::builtinAndroidAdaptive(), "mipmap-anydpi-v26/ic_launcher.xml", false},
        {ExportPreset::builtinAndroidAdaptive(), "values/ic_launcher_background.xml", false},
        {ExportPreset::builtinIOSImageSet(), "Contents.json", false},
        {ExportPreset::builtinIOSAppIcon(), "Contents.json", false},
        {ExportPreset::builtinWebFavicon(), "manifest.webmanifest", false},
        {ExportPreset::builtinWebFavicon(), "favicon.ico", false},
        {ExportPreset::builtinWebFavicon(), "README.md", false},
    };
}

// Makes `at` a link out to `elsewhere`: a folder place to that folder, a file place to the
// file "keep" in it.
inline void linkOut(const std::filesystem::path& at, const std::filesystem::path& elsewhere, bool folder)
{
    std::filesystem::create_directories(at.parent_path());
    if (folder)
        std::filesystem::create_directory_symlink(elsewhere, at);
    else
        std::filesystem::create_symlink(elsewhere / "keep", at);
}

} // namespace norv::test
