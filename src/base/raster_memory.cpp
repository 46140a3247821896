/*
 * Raises two glibc malloc thresholds, for this process through mallopt and for later child
 * processes through an inherited environment variable.
 */
#include "base/raster_memory.h"

#include <cstdlib>
#include <string>

#include <malloc.h>

namespace norv {

namespace {
constexpr int kMapThresholdBytes = 32 * 1024 * 1024;
constexpr int kTrimThresholdBytes = 128 * 1024 * 1024;
} // namespace

void keepRasterBuffersForReuseHere()
{
    // Blocks below this size normally come from the heap, where a freed one can be reused, instead
    // of from a mapping of their own.
    mallopt(M_MMAP_THRESHOLD, kMapThresholdBytes);
    mallopt(M_TRIM_THRESHOLD, kTrimThresholdBytes);
}

void keepRasterBuffersForReuse()
{
    keepRasterBuffersForReuseHere();
    // The page processes read their allocator's settings from the environment they inherit.
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    // An existing non-empty value is left whole, whatever it tunes.
    if (!tunables || !*tunables) {
        const std::string value = "glibc.malloc.mmap_threshold=" + std::to_string(kMapThresholdBytes) +
                                  ":glibc.malloc.trim_threshold=" + std::to_string(kTrimThresholdBytes);
        setenv("GLIBC_TUNABLES", value.c_str(), 1);
    }
}

} // namespace norv
