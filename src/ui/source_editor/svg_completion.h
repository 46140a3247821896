#pragma once
// What the raw source editor offers when the user asks for completion: element names outside
// a tag and while an element name is typed, the element's attribute names inside a tag,
// and the editor's own proposals inside a quoted attribute value.
#include <QStringList>
#include <QStringView>

namespace norv {

// The completion list for a partial word starting at `location` (UTF-16 offset) in `text`.
// The list is whole, not narrowed to the partial word.
QStringList completionsAt(QStringView text, qsizetype location, const QStringList& proposed);

// Start of the partial word that ends at `caret`: the run of name characters (letters,
// digits, "-", ":", "_") just before it.
qsizetype partialWordStart(QStringView text, qsizetype caret);

} // namespace norv
