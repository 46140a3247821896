// The selected element and its edits. Edits rewrite the source text in place, addressed by
// the element's name and occurrence; each edit that changes the text is one undo step
// holding the whole text before and after. Attribute edits patch the page; inner-markup
// edits and removals re-ingest the text, which reloads it.
#include "model/app_model.h"

#include <QPointer>

#include <algorithm>
#include <array>
#include <numeric>

#include "document/palette_scanner.h"
#include "document/source_ops.h"

namespace norv {

namespace {

// Containers the canvas may report but that draw nothing themselves.
bool isNonRenderedContainer(const QString& name)
{
    static const std::array<QString, 9> names{
        QStringLiteral("defs"),           QStringLiteral("clippath"), QStringLiteral("mask"),
        QStringLiteral("filter"),         QStringLiteral("lineargradient"),
        QStringLiteral("radialgradient"), QStringLiteral("pattern"),  QStringLiteral("symbol"),
        QStringLiteral("marker")};
    const QString lower = name.toLower();
    return std::find(names.begin(), names.end(), lower) != names.end();
}

// Attributes whose change can change the palette.
bool isPaintAttribute(const QString& name)
{
    const QString lower = name.toLower();
    return lower == u"fill" || lower == u"stroke" || lower == u"stop-color";
}

template <class Match>
const SVGSourceNode* findNode(const SVGSourceNode& node, const Match& match)
{
    if (match(node))
        return &node;
    for (const SVGSourceNode& child : node.children) {
        if (const SVGSourceNode* found = findNode(child, match))
            return found;
    }
    return nullptr;
}

std::optional<std::string_view> optionalView(const std::optional<std::string>& value)
{
    if (!value)
        return std::nullopt;
    return std::string_view(*value);
}

} // namespace

std::optional<SVGSourceNode> AppModel::findInTree(const SVGSourceNode& root, const QString& id)
{
    const std::string key = id.toStdString();
    const SVGSourceNode* node = findNode(root, [&](const SVGSourceNode& n) { return n.id == key; });
    return node ? std::optional<SVGSourceNode>(*node) : std::nullopt;
}

std::optional<SVGSourceNode> AppModel::findByNameOccurrence(const SVGSourceNode& root, const QString& name,
                                                           qint64 occurrence)
{
    const std::string key = name.toStdString();
    const SVGSourceNode* node = findNode(
        root, [&](const SVGSourceNode& n) { return n.name == key && n.occurrence == occurrence; });
    return node ? std::optional<SVGSourceNode>(*node) : std::nullopt;
}

std::optional<SVGSourceNode> AppModel::treeSelectedNode() const
{
    if (!treeSelectedID_ || !treeRoot_)
        return std::nullopt;
    return findInTree(*treeRoot_, *treeSelectedID_);
}

void AppModel::selectTreeNode(const std::optional<SVGSourceNode>& node)
{
    if (!node) {
        setTreeSelectedID(std::nullopt);
        canvas_->selectOccurrence(std::nullopt, 0, [](std::optional<QString>) {});
        return;
    }
    setTreeSelectedID(QString::fromStdString(node->id));
    canvas_->selectOccurrence(QString::fromStdString(node->name), node->occurrence, [](std::optional<QString>) {});
}

void AppModel::selectByCanvasClick(const QString& name, qint64 occurrence)
{
    if (occurrence < 1 || !treeRoot_ || isNonRenderedContainer(name))
        return;
    const std::optional<SVGSourceNode> node = findByNameOccurrence(*treeRoot_, name, occurrence);
    if (!node)
        return;
    setTreeSelectedID(QString::fromStdString(node->id));
    canvas_->selectOccurrence(name, occurrence, [](std::optional<QString>) {});
}

void AppModel::setSelectedAttribute(const QString& attribute, const std::optional<QString>& value)
{
    if (!loadedSVG_)
        return;
    const std::optional<SVGSourceNode> node = treeSelectedNode();
    if (!node)
        return;
    const std::string before = loadedSVG_->toStdString();
    const auto tag = SVGSourceOps::startTagRange(node->name, node->occurrence, before);
    if (!tag)
        return;
    const std::optional<std::string> utf8Value = value ? std::optional(value->toStdString()) : std::nullopt;
    std::string after = SVGSourceOps::setAttribute(before, *tag, attribute.toStdString(), optionalView(utf8Value));
    if (after == before)
        return;
    // A copy: the commit replaces loadedSVG_.
    const QString previous = *loadedSVG_;
    commitAttributeEdit(previous, QString::fromStdString(after), *node, {{attribute, value}},
                        QStringLiteral("Edit ") + attribute);
}

void AppModel::setSelectedAttributes(const AttributeChanges& changes, const QString& undoLabel)
{
    if (changes.empty() || !loadedSVG_)
        return;
    const std::optional<SVGSourceNode> node = treeSelectedNode();
    if (!node)
        return;
    const std::string before = loadedSVG_->toStdString();
    std::string text = before;
    for (const auto& [attribute, value] : changes) {
        // Each rewrite moves the end of the tag: find it again.
        const auto tag = SVGSourceOps::startTagRange(node->name, node->occurrence, text);
        if (!tag)
            return;
        const std::optional<std::string> utf8Value = value ? std::optional(value->toStdString()) : std::nullopt;
        text = SVGSourceOps::setAttribute(text, *tag, attribute.toStdString(), optionalView(utf8Value));
    }
    if (text == before)
        return;
    const QString previous = *loadedSVG_;
    commitAttributeEdit(previous, QString::fromStdString(text), *node, changes, undoLabel);
}

void AppModel::commitAttributeEdit(const QString& before, const QString& after, const SVGSourceNode& node,
                                   const AttributeChanges& changes, const QString& undoName)
{
    setDirty(true);
    scheduleAutosave();
    setLoadedSVG(after);

    const bool paintChanged = std::any_of(changes.begin(), changes.end(),
                                          [](const auto& change) { return isPaintAttribute(change.first); });
    if (paintChanged) {
        std::vector<PaletteRaw> palette = SVGPaletteScanner::scan(after.toStdString());
        setElementCount(std::accumulate(palette.begin(), palette.end(), qint64(0),
                                        [](qint64 sum, const PaletteRaw& item) { return sum + item.count; }));
        setRawPalette(std::move(palette));
        rebuildEntries(false);
    } else {
        replaceTreeRoot(sourceTreeOf(applyMappings(after)));
    }

    // The page gets the raw values just written (targets are not applied to them).
    const QString name = QString::fromStdString(node.name);
    const qint64 occurrence = node.occurrence;
    for (const auto& [attribute, value] : changes)
        canvas_->setAttributeByOccurrence(name, occurrence, attribute, value, [](std::optional<bool>) {});

    const QString nodeID = QString::fromStdString(node.id);
    std::optional<SVGSourceNode> same = treeRoot_ ? findByNameOccurrence(*treeRoot_, name, occurrence) : std::nullopt;
    setTreeSelectedID(same ? QString::fromStdString(same->id) : nodeID);

    registerUndo(before, after, undoName);
}

std::optional<QString> AppModel::selectedInner() const
{
    if (!loadedSVG_)
        return std::nullopt;
    const std::optional<SVGSourceNode> node = treeSelectedNode();
    if (!node)
        return std::nullopt;
    const auto inner = SVGSourceOps::getInner(node->name, node->occurrence, loadedSVG_->toStdString());
    return inner ? std::optional(QString::fromStdString(*inner)) : std::nullopt;
}

void AppModel::setSelectedInner(const QString& inner)
{
    if (!loadedSVG_)
        return;
    const std::optional<SVGSourceNode> node = treeSelectedNode();
    if (!node)
        return;
    const QString before = *loadedSVG_;
    const std::string beforeUtf8 = before.toStdString();
    const auto after = SVGSourceOps::setInner(node->name, node->occurrence, beforeUtf8, inner.toStdString());
    if (!after || *after == beforeUtf8)
        return;
    const QString afterText = QString::fromStdString(*after);
    const QString name = QString::fromStdString(node->name);
    const qint64 occurrence = node->occurrence;
    // The element is selected again in the new tree (a large text's tree comes later).
    ingestThen(afterText, undoOriginName(), [this, name, occurrence] {
        if (!treeRoot_)
            return;
        if (auto same = findByNameOccurrence(*treeRoot_, name, occurrence)) {
            setTreeSelectedID(QString::fromStdString(same->id));
            canvas_->selectOccurrence(name, occurrence, [](std::optional<QString>) {});
        }
    });
    registerUndo(before, afterText, QStringLiteral("Edit Inner"));
}

void AppModel::removeSelected()
{
    if (!loadedSVG_)
        return;
    const std::optional<SVGSourceNode> node = treeSelectedNode();
    if (!node)
        return;
    const QString before = *loadedSVG_;
    const auto after = SVGSourceOps::removeElement(node->name, node->occurrence, before.toStdString());
    if (!after)
        return;
    setTreeSelectedID(std::nullopt);
    const QString afterText = QString::fromStdString(*after);
    ingest(afterText, undoOriginName());
    registerUndo(before, afterText, QStringLiteral("Remove Element"));
}

void AppModel::removeNode(const SVGSourceNode& node)
{
    setTreeSelectedID(QString::fromStdString(node.id));
    removeSelected();
}

void AppModel::toggleNodeVisibility(const SVGSourceNode& node)
{
    const std::optional<QString> previous = treeSelectedID_;
    const QString nodeID = QString::fromStdString(node.id);
    setTreeSelectedID(nodeID);
    auto it = node.attributes.find("visibility");
    const bool hidden = it != node.attributes.end() && it->second == "hidden";
    auto display = node.attributes.find("display");
    if (display != node.attributes.end() && display->second == "none") {
        // Hidden by display: showing it removes that, and a hidden visibility with it, so the
        // element really shows; setting visibility on top would hide it further.
        AttributeChanges changes{{QStringLiteral("display"), std::nullopt}};
        if (hidden)
            changes.emplace_back(QStringLiteral("visibility"), std::nullopt);
        setSelectedAttributes(changes, QStringLiteral("Edit display"));
    } else {
        setSelectedAttribute(QStringLiteral("visibility"),
                             hidden ? std::nullopt : std::optional<QString>(QStringLiteral("hidden")));
    }
    if (previous && *previous != nodeID)
        setTreeSelectedID(previous);
}

} // namespace norv
