// Any bytes as a file-name template, a base name and a scale label (split at NUL bytes):
// rendering never fails, and a preset whose template and scale pass its own checks only
// ever renders safe single file names for a safe base name, in every format.
#include "fuzz_support.h"
#include "export/export_preset.h"
#include "export/name_template.h"

#include <cstdint>
#include <string>
#include <string_view>

using namespace norv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto take = [&text]() {
        const auto cut = text.find('\0');
        std::string part(text.substr(0, cut));
        text = cut == std::string_view::npos ? std::string_view{} : text.substr(cut + 1);
        return part;
    };
    const NameTemplate nameTemplate{take()};
    const std::string basename = take();
    ExportScale scale{1.5, take(), std::nullopt};
    const RasterFormat formats[] = {RasterFormat::png, RasterFormat::jpg, RasterFormat::pdf, RasterFormat::avif};
    for (RasterFormat format : formats)
        (void)nameTemplate.render(basename, format, scale, 36);

    ExportPreset preset = ExportPreset::builtinWeb();
    preset.isBuiltin = false;
    preset.id = Uuid{};
    preset.name = "Fuzz";
    preset.nameTemplate = nameTemplate;
    preset.scales = {scale};
    preset.formats = {RasterFormat::png, RasterFormat::jpg, RasterFormat::pdf, RasterFormat::avif};
    if (!preset.problems().empty())
        return 0;
    for (std::string_view safeBase : {"icon", "a b", "x.y", "-"})
        for (RasterFormat format : formats) {
            const std::string name = nameTemplate.render(safeBase, format, scale, 36);
            if (!isSafePathComponent(name)) {
                std::fprintf(stderr, "unsafe name \"%s\" from a preset with no problems\n", name.c_str());
                std::abort();
            }
        }
    return 0;
}
