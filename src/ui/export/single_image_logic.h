#pragma once
// The single-image mode's rules: the scale buttons and the custom scale field, the output
// size line, the proposed file name and the preview's fill.
#include <QColor>
#include <QSizeF>
#include <QString>
#include <QStringView>

#include <optional>

#include "model/value_types.h"

namespace norv {

// The whole text read as a floating-point number, locale-free (a full stop as decimal
// separator, no blanks around it); nullopt when any of it is left over.
std::optional<double> parseWholeNumber(QStringView text);

// The largest custom scale the field takes: beyond it no exported image could fit the
// export's pixel bounds, and the labels' whole numbers stay far from overflowing.
inline constexpr double kMaxCustomScale = 16384;

// Commits the custom scale text: a finite number above 0 and at most kMaxCustomScale becomes
// the scale (true); anything else changes nothing (false).
bool commitCustomScale(ExportSettings& settings, const QString& text);

// The factors of the three scale buttons, and the one that shows as chosen (exact match).
inline constexpr int kScaleButtonFactors[] = {1, 2, 3};
std::optional<int> chosenScaleButton(double scale);
// "2×".
QString scaleButtonLabel(int factor);

// "Output: 30 × 30 px": each side times the scale, truncated; nullopt without a size.
std::optional<QString> outputSizeLine(const std::optional<QSizeF>& intrinsicSize, double scale);

// The name the PNG export proposes: the base name (or "norv-export"), "@", the scale's
// whole part and "x.png".
QString proposedPNGName(const std::optional<QString>& basename, double scale);

// What the preview is filled with; fully transparent for a transparent background.
QColor backgroundFill(const ExportSettings& settings);

// The whole part of a number as a 64-bit integer, saturating (NaN gives 0).
qint64 truncatedWhole(double value);

} // namespace norv
