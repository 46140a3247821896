#pragma once
// What the palette inspector and its rows show and send, as plain functions: the counts of
// the header, the chip tables, the contrast badge, the usage label, the hover actions, the
// colour-to-hex rules and the commit rule of the target field. The widgets only draw these.
#include <QColor>
#include <QPalette>
#include <QString>

#include <array>
#include <optional>

#include "model/value_types.h"

namespace norv::InspectorLogic {

// "%lld colors · %lld remapped" (U+00B7 with one blank on each side).
QString countText(qint64 entries, qint64 remapped);

// One bulk-action chip of the bar, left to right.
enum class BulkAction { resetAll, invert, desaturate, applyTheme };
struct BulkChipSpec {
    QString title;
    QString symbol;
    BulkAction action;
};
const std::array<BulkChipSpec, 4>& bulkChips();

// One reference-colour chip of the contrast bar, left to right.
struct ContrastChipSpec {
    QString hex;
    QString label;
};
const std::array<ContrastChipSpec, 3>& contrastChips();
// A chip is selected when the reference equals its colour ignoring letter case.
bool chipSelected(const QString& referenceHex, const QString& chipHex);

// "#%02x%02x%02x" of the channels (0…1) × 255, truncated toward zero; channels outside 0…1
// are held to it first. Used by every colour the user picks in a colour well or on screen.
QString truncatedHex(double r, double g, double b);
QString truncatedHex(const QColor& color);
// The colour a colour well shows for a hex text; `fallback` when it does not parse.
QColor wellColor(const QString& hex, const QColor& fallback);

// The ΔE label: the stored threshold truncated toward zero ("%lld"); "–" for a value that is
// not a finite number within the range of whole numbers.
QString deltaELabel(double value);

// The contrast badge of a row, or none when either colour does not parse.
struct ContrastBadge {
    double ratio = 1;
    QString ratioText;   // "%.1f:1"
    QString levelText;   // "AAA", "AA", "AA Large", "Fail"
    QColor color;        // green, mint, orange or red
    QString tooltip;     // "Contrast vs " + the reference in upper case
};
// `lightBackground` picks the darker shades that stay readable on a light panel.
std::optional<ContrastBadge> contrastBadge(const QString& shownColor, const QString& referenceHex,
                                           bool lightBackground = false);

// True when the palette's window colour is light (the light appearance).
bool isLightPanel(const QPalette& palette);
// The faint fill or line of the panel's controls: white over a dark panel, black over a
// light one, at `alpha` (0-255), so the controls show in both appearances.
QColor panelTint(const QPalette& palette, int alpha);
// The line around a colour swatch on the panel: dark on a light panel, light on a dark one,
// so a swatch as light (or dark) as the panel itself keeps its edge.
QColor swatchOutline(const QPalette& palette);

// "3f 2g 1o": fill, stroke, gradient-stop and other (flood, lighting, currentColor) counts
// greater than 0, joined by one space.
QString usageLabel(qint64 fillCount, qint64 strokeCount, qint64 stopCount, qint64 otherCount = 0);

// The colour a row shows as its target: the target when set, else the source.
QString shownColor(const PaletteEntry& entry);

// One hover action of a row, in the row's order.
enum class RowAction { pickTarget, toggleVisibility, resetRow };
struct RowActionSpec {
    RowAction action;
    QString symbol;
    QString help;
    bool visible = false;
    std::optional<QColor> tint; // none: the secondary text colour
};
std::array<RowActionSpec, 3> rowActions(const PaletteEntry& entry, bool hovered);

// What Return in the target field sends: the text without spaces and tabs at its ends, or
// none for an empty result.
std::optional<QString> committedTarget(const QString& text);

// A typo must not clear a mapping: when a row already has a target and the typed text is
// not empty and is no colour, the commit is refused (the field is reset to the target).
bool commitRefused(const PaletteEntry& entry, const std::optional<QString>& target);

// The field texts of a row: its target (or empty) and its token name (or empty).
QString targetFieldText(const PaletteEntry& entry);
QString tokenFieldText(const PaletteEntry& entry);

// The border and background of a row by state.
enum class RowEmphasis { none, hovered, remapped, highlighted };
RowEmphasis rowBackground(bool highlighted, bool hovered);
RowEmphasis rowBorder(bool highlighted, const PaletteEntry& entry);

} // namespace norv::InspectorLogic
