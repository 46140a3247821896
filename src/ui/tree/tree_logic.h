#pragma once
// What a row of the element tree shows: its inset, whether its element counts as hidden,
// and its two hover buttons. Plain functions, drawn by the tree view.
#include <QColor>
#include <QString>

#include <array>
#include <map>
#include <optional>
#include <string>

#include "document/source_tree.h"

namespace norv::TreeLogic {

inline constexpr int kChevronWidth = 12;
inline constexpr int kIndentStep = 12;
inline constexpr int kButtonWidth = 18;
inline constexpr int kButtonHeight = 16;

// Leading inset of a row line: depth × 12 + 4.
int leadingInset(int depth);

// visibility="hidden" or display="none", compared whole and case-sensitively.
bool hiddenAttr(const std::map<std::string, std::string>& attributes);
bool hiddenAttr(const SVGSourceAttributes& attributes);

enum class RowButton { visibility, remove };
struct RowButtonSpec {
    RowButton button;
    QString symbol;
    bool yellow = false; // else the secondary colour
    bool visible = false;
    QString help;
};
// The visibility button, then the remove button.
std::array<RowButtonSpec, 2> rowButtons(bool hidden, bool hovered);

// The four code targets of the "Copy as" menu, in order: raw kind names and their labels.
struct SnippetKind {
    QString raw;
    QString label;
};
const std::array<SnippetKind, 4>& snippetKinds();

} // namespace norv::TreeLogic
