#include "canvas/raster_memory.h"

#include <QByteArray>
#include <QtGlobal>

#include <malloc.h>

namespace norv {

namespace {
constexpr int kMapThresholdBytes = 32 * 1024 * 1024;
constexpr int kTrimThresholdBytes = 128 * 1024 * 1024;
} // namespace

void keepRasterBuffersForReuse()
{
    mallopt(M_MMAP_THRESHOLD, kMapThresholdBytes);
    mallopt(M_TRIM_THRESHOLD, kTrimThresholdBytes);
    // The page processes read their allocator's settings from the environment they inherit.
    if (qEnvironmentVariableIsEmpty("GLIBC_TUNABLES"))
        qputenv("GLIBC_TUNABLES", "glibc.malloc.mmap_threshold=" + QByteArray::number(kMapThresholdBytes) +
                                      ":glibc.malloc.trim_threshold=" + QByteArray::number(kTrimThresholdBytes));
}

} // namespace norv
