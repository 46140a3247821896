#pragma once
// Pure text rules of the status bar and the zoom displays: what each item reads, decided
// from plain values so the rules can be checked without widgets.
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QUrl>

#include <optional>

namespace norv {

// One view-box or size dimension: a whole number as an integer ("24", "-3"), anything else
// with one decimal ("24.5", "0.3"); from 1e21 on in short form ("1e+308", "1.23457e+308");
// never follows the user's locale.
QString formatDimension(double value);

// The integer part of zoom × 100 followed by "%" (1.5625 → "156%", 0.999 → "99%").
QString zoomPercentText(double zoom);

// What the status bar is built from.
struct StatusBarInputs {
    std::optional<QUrl> sourceURL;
    bool hasDocument = false;
    QString status;
    std::optional<QRectF> viewBox;
    std::optional<QSizeF> intrinsicSize;
    qint64 elementCount = 0;
    qint64 colorCount = 0;
    qint64 mappedCount = 0;
    int carriedRemaps = 0; // colours recoloured by targets carried over from the last document
    std::optional<QString> savingsLabel;
    double zoom = 1;
    // The single document's text does not parse: its counts are of no drawing, and the bar
    // says so in their place, as the tree and the palette do.
    bool doesNotParse = false;
};

// The items the status bar shows, left to right; an absent item is not shown.
struct StatusBarItems {
    // The document's file name, "Pasted SVG", or the status line when nothing is loaded.
    QString name;
    // True when `name` is a document name (shown with the document icon).
    bool nameIsDocument = false;
    std::optional<QString> carried;  // "2 colors carried over", beside the name
    std::optional<QString> viewBox;  // "vb 24×24"
    std::optional<QString> size;     // "24×24"
    std::optional<QString> elements; // "12 elem"
    std::optional<QString> colors;   // "5 colors, 1 remapped"
    std::optional<QString> savings;  // the optimizer's estimate, as the model words it
    std::optional<QString> zoom;     // "100%"

    bool operator==(const StatusBarItems&) const = default;
};

// Applies the status bar's rules to its inputs.
StatusBarItems statusBarItems(const StatusBarInputs& in);

// The tooltip of the carried-over item.
inline const QString kCarriedHelp = QStringLiteral(
    "The palette's targets from the last document recolour this one, so it is shown (and would be saved) "
    "remapped. Palette \u25b8 Reset All Mappings shows it as it is on disk.");

// The tooltip of the savings item.
inline const QString kSavingsHelp = QStringLiteral("Tier A optimizer dry-run — will strip this much on export");

} // namespace norv
