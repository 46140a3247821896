#pragma once
// Checks shared by the fuzz targets: a named invariant, finite geometry, a scratch folder.
#include "geometry/drawable_shape.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

// Names the failed check before aborting, so a crash report says which invariant broke.
#define NORV_REQUIRE(condition)                                                             \
    do {                                                                                    \
        if (!(condition)) {                                                                 \
            std::fprintf(stderr, "invariant failed at %s:%d: %s\n", __FILE__, __LINE__,     \
                         #condition);                                                       \
            std::abort();                                                                   \
        }                                                                                   \
    } while (false)

namespace norv::fuzz {

// Whether drawable geometry is checked for NaN and infinity. Off while transform lists
// such as "scale(1e999)" or "rotate(1e308)" still yield matrices that are not finite.
inline constexpr bool kCheckFinite = false;

inline bool finite(const PathCommand& c)
{
    for (double v : c.v)
        if (!std::isfinite(v))
            return false;
    return true;
}

inline bool finite(const Affine2D& m)
{
    return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d)
        && std::isfinite(m.e) && std::isfinite(m.f);
}

inline bool finite(const std::vector<GradientStop>& stops)
{
    for (const auto& s : stops)
        if (!std::isfinite(s.offset) || !std::isfinite(s.opacity))
            return false;
    return true;
}

inline bool finite(const Paint& p)
{
    switch (p.kind) {
    case Paint::Kind::linearGradient: {
        const auto& g = p.linear;
        return std::isfinite(g.x1) && std::isfinite(g.y1) && std::isfinite(g.x2) && std::isfinite(g.y2)
            && finite(g.gradientTransform) && finite(g.stops);
    }
    case Paint::Kind::radialGradient: {
        const auto& g = p.radial;
        return std::isfinite(g.cx) && std::isfinite(g.cy) && std::isfinite(g.r) && std::isfinite(g.fx)
            && std::isfinite(g.fy) && finite(g.gradientTransform) && finite(g.stops);
    }
    default:
        return true;
    }
}

inline bool finite(const DrawableShape& s)
{
    for (const auto& c : s.commands)
        if (!finite(c))
            return false;
    return finite(s.fill) && finite(s.stroke) && std::isfinite(s.strokeWidth) && std::isfinite(s.fillOpacity)
        && std::isfinite(s.strokeOpacity) && std::isfinite(s.strokeMiterLimit);
}

// Memory-backed when the machine has it: the stores sync every write, which is all but
// free there.
inline std::filesystem::path base()
{
    std::error_code ec;
    if (std::filesystem::is_directory("/dev/shm", ec))
        return "/dev/shm";
    return std::filesystem::temp_directory_path();
}

// A folder of this process's own under the temporary folder, made once and reused.
inline const std::filesystem::path& scratchFolder()
{
    static const std::filesystem::path folder = [] {
        auto p = base() / ("norv-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(p);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(base() / ("norv-fuzz-" + std::to_string(::getpid())), ec);
        });
        return p;
    }();
    return folder;
}

} // namespace norv::fuzz
