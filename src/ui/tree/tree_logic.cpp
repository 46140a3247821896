/*
 * Turns a node's depth, attributes and hover state into the inset, hidden flag and button
 * descriptions a tree row is drawn from, and lists the snippet kinds for the context menu.
 */
#include "ui/tree/tree_logic.h"

namespace norv::TreeLogic {

int leadingInset(int depth)
{
    return depth * kIndentStep + 4;
}

namespace {

template <class Attributes>
bool hiddenIn(const Attributes& attributes)
{
    const auto visibility = attributes.find("visibility");
    // A visibility with another value does not settle it: display is still looked at.
    if (visibility != attributes.end() && visibility->second == "hidden")
        return true;
    const auto display = attributes.find("display");
    return display != attributes.end() && display->second == "none";
}

} // namespace

bool hiddenAttr(const std::map<std::string, std::string>& attributes)
{
    return hiddenIn(attributes);
}

bool hiddenAttr(const SVGSourceAttributes& attributes)
{
    return hiddenIn(attributes);
}

std::array<RowButtonSpec, 2> rowButtons(bool hidden, bool hovered)
{
    // A hidden element keeps its yellow eye button without hovering; the remove button shows only
    // on the hovered row.
    return {{
        {RowButton::visibility, hidden ? QStringLiteral("eye.slash") : QStringLiteral("eye"), hidden, hovered || hidden,
         hidden ? QStringLiteral("Show element") : QStringLiteral("Hide element")},
        {RowButton::remove, QStringLiteral("trash"), false, hovered, QStringLiteral("Remove element (Ctrl+Z to undo)")},
    }};
}

const std::array<SnippetKind, 4>& snippetKinds()
{
    // Built on the first call and kept, so the returned reference stays valid.
    static const std::array<SnippetKind, 4> kinds{{
        {QStringLiteral("swiftUIPath"), QStringLiteral("SwiftUI (path-based)")},
        {QStringLiteral("reactTSX"), QStringLiteral("React (TSX)")},
        {QStringLiteral("compose"), QStringLiteral("Jetpack Compose")},
        {QStringLiteral("cssVarSVG"), QStringLiteral("CSS-var SVG")},
    }};
    return kinds;
}

} // namespace norv::TreeLogic
