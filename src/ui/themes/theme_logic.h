#pragma once
// The theme sheet's rules: the trimmed name, when "Save Current as Theme" is enabled, the
// swatches a theme row shows and its colour count.
#include <QColor>
#include <QString>
#include <QStringList>

namespace norv::ThemeLogic {

// The name without tabs and Unicode space separators at its ends (line breaks stay).
QString trimmedName(const QString& name);
// Enabled when the trimmed name is not empty and at least one colour is remapped.
bool saveEnabled(const QString& name, int mappedCount);
// The first eight colours of a theme (all when fewer).
QStringList shownSwatches(const QStringList& colors);
// The fill of a swatch: the colour, or grey when the text is no colour.
QColor swatchColor(const QString& color);
// "%lld colors" of all the theme's colours.
QString colorCountText(qsizetype count);

} // namespace norv::ThemeLogic
