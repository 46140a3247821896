#pragma once
// The node editor's rules as plain functions: reading and writing colours, opacities,
// visibility and view boxes, the geometry attributes of each element kind, the number
// format of the view box and the draft of an element's inner markup.
#include <QColor>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace norv::NodeEditorLogic {

// A caption and attribute of one of the fixed rows of the editor.
struct AttributeRow {
    QString caption;
    QString attribute;
    QString placeholder;
};
// "Fill", "Stroke" (colour rows).
const std::array<AttributeRow, 2>& colorRows();
// "Opacity", "Fill α", "Stroke α" (opacity rows).
const std::array<AttributeRow, 3>& opacityRows();

// "#abc" or "#aabbcc" (either case, blanks and tabs around) as an opaque colour; none for
// anything else (names, functional notations, 4 or 5 digits, references).
std::optional<QColor> parseColor(const QString& value);
// "#rrggbb", each channel × 255 rounded half away from zero.
QString hexString(const QColor& color);

// What a text field writes: its text without spaces and tabs at the ends; none when empty.
std::optional<QString> writtenValue(const QString& text);
// Whether a paint field's text may be written: empty (the attribute goes), a colour the
// palette keys (hex of 3 or 6 digits, rgb/rgba notation, one of its colour names), "none",
// "transparent", "currentColor", "inherit", or a url() reference with an optional
// fallback. Anything else ("#", "#ff880", "#ff88") is not written.
bool paintWritable(const QString& text);
// Whether a field shows the model's value: it keeps its own text while that text writes the
// same value (a trailing blank being typed), else it shows the value.
bool fieldKeepsText(const QString& fieldText, const QString& modelValue);

// Strict decimal number: the whole text, no blanks, units or "%"; finite only.
std::optional<double> parseNumber(const QString& text);
// The opacity a row shows: the attribute as a strict number, 1 when missing or unreadable.
double opacityValue(const std::optional<QString>& value);
// "%.2f" for the label and "%.3f" for a written value, without the locale's comma.
QString opacityLabel(double value);
QString opacityWrite(double value);

// The visibility segments and the one a value selects (none for other values).
struct Segment {
    QString caption;
    QString value;
};
const std::array<Segment, 3>& visibilitySegments();
std::optional<int> selectedSegment(const std::optional<QString>& value);
// "Visible" removes the attribute; the others write their value.
std::optional<QString> segmentWrite(int index);

// The geometry attributes of an element name, in order; empty for other names.
QStringList geometryAttributes(const QString& elementName);
QString geometryPlaceholder(const QString& attribute);

// The four fields of a view box: the value split at spaces and commas, runs counting once.
std::array<QString, 4> viewBoxSlots(const QString& value);
// What editing one field writes: remove (all four empty), write the four numbers joined by
// single spaces (all four are numbers), or nothing while any field is empty or no number.
struct ViewBoxWrite {
    enum class Kind { nothing, remove, write } kind = Kind::nothing;
    QString text;
    bool operator==(const ViewBoxWrite&) const = default;
};
ViewBoxWrite viewBoxWrite(std::array<QString, 4> pieces, int index, const QString& fieldText);

// A whole number without a decimal point, anything else as "%g"; never fails.
QString formatNumber(double value);
// The fit button: shown for "svg" elements when the size is present and positive.
bool fitAvailable(const QString& elementName, const std::optional<QSizeF>& size);
QString fitLabel(const QSizeF& size);
QString fitValue(const QSizeF& size);

// Properties of the editor's rows that an element's style attribute may declare (an editor
// keeps paints there); a declaration there takes effect over the attribute of that name.
bool styleProperty(const QString& attribute);
// The value of the declaration of `property` that takes effect in a style attribute's text,
// without "!important"; none when the text declares no such property.
std::optional<QString> styleValue(const QString& style, const QString& property);
// The style text with the value of that declaration replaced by `value`, every other
// character kept; with none, every declaration of the property goes, with its semicolon.
QString styleWithValue(const QString& style, const QString& property, const std::optional<QString>& value);
// The style text with "property:value" added after its declarations (a semicolon between),
// every other character kept.
QString styleWithDeclaration(const QString& style, const QString& property, const QString& value);

// The header: the element's label, and "#" with its occurrence.
QString occurrenceText(qint64 occurrence);

// The inner-markup draft: its text, the element address it belongs to and the markup it
// was loaded from.
struct InnerDraft {
    QString text;
    QString key;
    std::optional<QString> base;
};
// True when the user changed the draft since it was loaded.
bool draftTouched(const InnerDraft& draft);
// Loads the element's markup into the draft when another element is selected, or when the
// element's markup changed and the draft holds no edits of the user.
void syncInnerDraft(InnerDraft& draft, const QString& key, const std::optional<QString>& inner);
// True when the element's markup changed since the draft was loaded: applying the draft
// then would overwrite newer markup.
bool draftStale(const InnerDraft& draft, const std::optional<QString>& inner);

} // namespace norv::NodeEditorLogic
