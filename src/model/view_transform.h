#pragma once
// Zoom limits and steps of the canvas view.
namespace norv {

inline constexpr double kZoomStep = 1.25;
inline constexpr double kMinZoom = 0.05;
inline constexpr double kMaxZoom = 32;

// One step in: zoom × 1.25, at most kMaxZoom.
double zoomedIn(double zoom);
// One step out: zoom ÷ 1.25, at least kMinZoom.
double zoomedOut(double zoom);
// The value held to kMinZoom … kMaxZoom; a value that is not a number gives kMaxZoom.
double clampedZoom(double value);

} // namespace norv
