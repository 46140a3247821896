#pragma once
// The file-name pattern of a preset: six brace tokens filled in per export job.
#include "export/export_types.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace norv {

struct NameTemplate {
    // "{basename}", "{ext}", "{format}", "{scale}", "{scaleLabel}" and "{size}" are
    // replaced; every other text, including unknown or mis-cased tokens, stays as written.
    std::string pattern;

    // "{basename}@{scaleLabel}.{ext}".
    static const NameTemplate& defaultTemplate();

    // The file name of one job. Pure: the result is not checked or cleaned, so callers that
    // turn it into a path must check it (see isSafePathComponent).
    std::string render(std::string_view basename, RasterFormat format, const ExportScale& scale,
                       std::int64_t pixelSize) const;

    bool operator==(const NameTemplate&) const = default;
};

// The "{scale}" text of a factor: a whole factor as an integer ("2"), any other as the
// shortest decimal that reads back as the same double ("1.5", "0.75").
std::string scaleFactorText(double factor);

} // namespace norv

template <> struct std::hash<norv::NameTemplate> {
    std::size_t operator()(const norv::NameTemplate& t) const noexcept
    {
        return std::hash<std::string>{}(t.pattern);
    }
};
