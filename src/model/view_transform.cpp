#include "model/view_transform.h"

namespace norv {

double zoomedIn(double zoom)
{
    const double z = zoom * kZoomStep;
    return z > kMaxZoom ? kMaxZoom : z;
}

double zoomedOut(double zoom)
{
    const double z = zoom / kZoomStep;
    return z <= kMinZoom ? kMinZoom : z;
}

double clampedZoom(double value)
{
    // Comparisons with NaN are false, so NaN falls through to the upper limit: the smaller of
    // a number and a non-number is the number.
    const double upper = value < kMaxZoom ? value : kMaxZoom;
    return upper > kMinZoom ? upper : kMinZoom;
}

} // namespace norv
