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
#include "model/palette_logic.h"

namespace norv {

namespace {

// Containers the canvas may report but that draw nothing themselves.
bool isNonRenderedContainer(const QString& name)
{
    // The names are in lower case because the reported name is lowered before the comparison:
    // "clipPath" becomes "clippath" and matches.
    static const std::array<QString, 9> names{
        QStringLiteral("defs"),           QStringLiteral("clippath"), QStringLiteral("mask"),
        QStringLiteral("filter"),         QStringLiteral("lineargradient"),
        QStringLiteral("radialgradient"), QStringLiteral("pattern"),  QStringLiteral("symbol"),
        QStringLiteral("marker")};
    const QString lower = name.toLower();
    return std::find(names.begin(), names.end(), lower) != names.end();
}

// Attributes whose change can change the palette: the paints, the style attribute, a style
// element's type and the namespace declarations that decide which elements are SVG.
bool isPaintAttribute(const QString& name)
{
    // The match is exact and case-sensitive. A name missing from this list skips the palette
    // rescan after an edit, so an attribute that can carry a colour belongs here.
    static const QStringList names = {QStringLiteral("fill"),        QStringLiteral("stroke"),
                                      QStringLiteral("stop-color"),  QStringLiteral("flood-color"),
                                      QStringLiteral("lighting-color"), QStringLiteral("color"),
                                      QStringLiteral("style"),       QStringLiteral("type")};
    return names.contains(name) || name == u"xmlns" || name.startsWith(u"xmlns:");
}

// Depth-first, parent before children, so the first match in document order wins. The pointer
// leads into the caller's tree and is good only while that tree stands.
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

// The view borrows the string inside value, so callers keep the converted string in a named local
// until setAttribute has returned.
std::optional<std::string_view> optionalView(const std::optional<std::string>& value)
{
    if (!value)
        return std::nullopt;
    return std::string_view(*value);
}

// The node with that id ("name#occurrence"), compared without building every node's id.
const SVGSourceNode* findNodeByID(const SVGSourceNode& root, const QString& id)
{
    // Split at the last '#': "rect#2" gives the name "rect" and occurrence 2. An id without '#',
    // or with something other than a number after it, finds nothing.
    const qsizetype hash = id.lastIndexOf(u'#');
    if (hash < 0)
        return nullptr;
    bool ok = false;
    const qint64 occurrence = id.mid(hash + 1).toLongLong(&ok);
    if (!ok)
        return nullptr;
    const std::string name = id.left(hash).toStdString();
    const std::string whole = id.toStdString();
    // The cheap number test runs first, and id() is built only for a node that already agrees in
    // number and name. The last test also refuses another spelling of the same number: "rect#02"
    // parses to 2 but is not the id "rect#2".
    return findNode(root, [&](const SVGSourceNode& n) {
        return n.occurrence == occurrence && n.name() == name && n.id() == whole;
    });
}

} // namespace

// Returns a copy without the children, so the result outlives a replaced tree and a large subtree
// is not copied with it.
std::optional<SVGSourceNode> AppModel::findInTree(const SVGSourceNode& root, const QString& id)
{
    const SVGSourceNode* node = findNodeByID(root, id);
    return node ? std::optional<SVGSourceNode>(node->withoutChildren()) : std::nullopt;
}

// Looks an element up by what the canvas and the text edits use to address it. This is also how an
// edited element is found again once the tree has been rebuilt.
std::optional<SVGSourceNode> AppModel::findByNameOccurrence(const SVGSourceNode& root, const QString& name,
                                                           qint64 occurrence)
{
    const std::string key = name.toStdString();
    const SVGSourceNode* node = findNode(
        root, [&](const SVGSourceNode& n) { return n.occurrence == occurrence && n.name() == key; });
    return node ? std::optional<SVGSourceNode>(node->withoutChildren()) : std::nullopt;
}

// Gives a pointer into treeRoot_, which is good only until the tree is replaced. Code that goes on
// to edit the document takes the copy from treeSelectedNode() instead.
const SVGSourceNode* AppModel::selectedNodeInTree() const
{
    if (!treeSelectedID_ || !treeRoot_)
        return nullptr;
    // Every view asks after each change; a walk of a huge tree is made once per tree and id.
    if (selectedNodeCache_ && selectedNodeCache_->treeGeneration == treeGeneration_
        && selectedNodeCache_->id == *treeSelectedID_)
        return selectedNodeCache_->node;
    const SVGSourceNode* node = findNodeByID(*treeRoot_, *treeSelectedID_);
    // A null result is stored as well, so an id that is not in this tree costs one walk and not
    // one per caller.
    selectedNodeCache_ = SelectedNodeCache{treeGeneration_, *treeSelectedID_, node};
    return node;
}

// The edits below work from this copy: they replace the tree and still need the element's name and
// occurrence afterwards.
std::optional<SVGSourceNode> AppModel::treeSelectedNode() const
{
    const SVGSourceNode* node = selectedNodeInTree();
    return node ? std::optional<SVGSourceNode>(node->withoutChildren()) : std::nullopt;
}

// Sets the selection in the model and on the canvas together; an empty node clears both. The
// canvas gets the name and occurrence, the model keeps the id.
void AppModel::selectTreeNode(const std::optional<SVGSourceNode>& node)
{
    if (!node) {
        setTreeSelectedID(std::nullopt);
        canvas_->selectOccurrence(std::nullopt, 0, [](std::optional<QString>) {});
        return;
    }
    setTreeSelectedID(QString::fromStdString(node->id()));
    canvas_->selectOccurrence(QString::fromStdString(node->name()), node->occurrence, [](std::optional<QString>) {});
}

// A click that cannot be matched to a node leaves the present selection as it was. Occurrences
// count from 1, so a lower number is no element.
void AppModel::selectByCanvasClick(const QString& name, qint64 occurrence)
{
    if (occurrence < 1 || !treeRoot_ || isNonRenderedContainer(name))
        return;
    const std::optional<SVGSourceNode> node = findByNameOccurrence(*treeRoot_, name, occurrence);
    if (!node)
        return;
    setTreeSelectedID(QString::fromStdString(node->id()));
    canvas_->selectOccurrence(name, occurrence, [](std::optional<QString>) {});
}

// An empty value removes the attribute. The edit applies to the selected element and does nothing
// without a document or a selection.
void AppModel::setSelectedAttribute(const QString& attribute, const std::optional<QString>& value)
{
    if (!loadedSVG_)
        return;
    const std::optional<SVGSourceNode> node = treeSelectedNode();
    if (!node)
        return;
    // The plural form holds the worker path, so a single change is handed over as a list of one
    // with the same undo label.
    if (isLargeText() || defersDocumentOps()) {
        setSelectedAttributes({{attribute, value}}, QStringLiteral("Edit ") + attribute);
        return;
    }
    const std::string before = loadedSVG_->toStdString();
    const auto tag = SVGSourceOps::startTagRange(node->name(), node->occurrence, before);
    if (!tag)
        return;
    const std::optional<std::string> utf8Value = value ? std::optional(value->toStdString()) : std::nullopt;
    std::string after = SVGSourceOps::setAttribute(before, *tag, attribute.toStdString(), optionalView(utf8Value));
    // Rewriting an attribute to the value it already has ends here, before the document is marked
    // dirty or an undo step is made.
    if (after == before)
        return;
    // A copy: the commit replaces loadedSVG_.
    const QString previous = *loadedSVG_;
    commitAttributeEdit(previous, QString::fromStdString(after), *node, {{attribute, value}},
                        QStringLiteral("Edit ") + attribute);
}

// Applies several changes as one undo step. They gather in a local text and are committed
// together, so a tag that cannot be found part of the way through leaves the document untouched.
void AppModel::setSelectedAttributes(const AttributeChanges& changes, const QString& undoLabel)
{
    if (changes.empty() || !loadedSVG_)
        return;
    const std::optional<SVGSourceNode> node = treeSelectedNode();
    if (!node)
        return;
    if (isLargeText() || defersDocumentOps()) {
        // Made on the worker, after the edits asked for before it; unsaved work from now on.
        setDirty(true);
        // Only the name, occurrence and changes are captured, not the text: an operation queued
        // earlier may still change it, so startLargeAttributeEdit reads loadedSVG_ when its turn
        // comes.
        runDocumentOp([this, name = node->name(), occurrence = node->occurrence, changes, undoLabel] {
            startLargeAttributeEdit(name, occurrence, changes, undoLabel);
        });
        return;
    }
    const std::string before = loadedSVG_->toStdString();
    std::string text = before;
    for (const auto& [attribute, value] : changes) {
        // Each rewrite moves the end of the tag: find it again.
        const auto tag = SVGSourceOps::startTagRange(node->name(), node->occurrence, text);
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

// The common end of the attribute edits made directly. The new text goes in first, because
// palette, tree and selection are all derived from it. The before text must be a copy and not a
// reference to loadedSVG_, which is overwritten here and needed again for the undo step.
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
        // The element count is the sum of the counts per colour: two colours with counts 3 and 2
        // give 5. The qint64 start value keeps the sum in 64 bits.
        setElementCount(std::accumulate(palette.begin(), palette.end(), qint64(0),
                                        [](qint64 sum, const PaletteRaw& item) { return sum + item.count; }));
        setRawPalette(std::move(palette));
        rebuildEntries(false);
    } else {
        // Without a paint change the palette still holds, so the scan is spared and only the tree
        // is rebuilt, from the text with the mappings applied.
        replaceTreeRoot(sourceTreeOf(applyMappings(after)));
    }

    // The page gets the raw values just written (targets are not applied to them).
    const QString name = QString::fromStdString(node.name());
    const qint64 occurrence = node.occurrence;
    for (const auto& [attribute, value] : changes)
        canvas_->setAttributeByOccurrence(name, occurrence, attribute, value, [](std::optional<bool>) {});

    const QString nodeID = QString::fromStdString(node.id());
    // The tree may have been replaced above, so the element is looked up afresh by name and
    // occurrence. If it is not found, the id it had before stays selected.
    std::optional<SVGSourceNode> same = treeRoot_ ? findByNameOccurrence(*treeRoot_, name, occurrence) : std::nullopt;
    setTreeSelectedID(same ? QString::fromStdString(same->id()) : nodeID);

    registerUndo(before, after, undoName);
}

// The worker counterpart of the direct edit, in two stages: the job computes the new text and
// palette without touching the model's state, then returns a function that applies them. An empty
// function means there is nothing to apply.
void AppModel::startLargeAttributeEdit(const std::string& name, qint64 occurrence, const AttributeChanges& changes,
                                       const QString& undoName)
{
    if (!loadedSVG_)
        return;
    // Read when the operation starts, so the edit builds on the text as earlier operations left
    // it. The copy also serves as the undo text.
    const QString before = *loadedSVG_;
    const bool paintChanged = std::any_of(changes.begin(), changes.end(),
                                          [](const auto& change) { return isPaintAttribute(change.first); });
    startDocumentJob([this, before, name, occurrence, changes, undoName, paintChanged]() -> std::function<void()> {
        const std::string original = before.toStdString();
        std::string text = original;
        // As in the direct path, the tag is located again for each change, and one failed lookup
        // drops the whole edit.
        for (const auto& [attribute, value] : changes) {
            const auto tag = SVGSourceOps::startTagRange(name, occurrence, text);
            if (!tag)
                return {};
            const std::optional<std::string> utf8Value = value ? std::optional(value->toStdString()) : std::nullopt;
            text = SVGSourceOps::setAttribute(text, *tag, attribute.toStdString(), optionalView(utf8Value));
        }
        if (text == original)
            return {};
        // An empty palette tells the commit stage that no paint changed. The scan runs here
        // because it goes through the whole text.
        std::optional<std::vector<PaletteRaw>> palette;
        if (paintChanged)
            palette = SVGPaletteScanner::scan(text);
        QString after = QString::fromStdString(text);
        // Runs on the GUI thread, while the model lives.
        return [this, before, after = std::move(after), palette = std::move(palette), name, occurrence, changes,
                undoName]() mutable {
            setDirty(true);
            scheduleAutosave();
            setLoadedSVG(after);
            if (palette) {
                setElementCount(std::accumulate(palette->begin(), palette->end(), qint64(0),
                                                [](qint64 sum, const PaletteRaw& item) { return sum + item.count; }));
                setRawPalette(std::move(*palette));
                // Needs the raw palette set just above. The current entries are passed in along
                // with it as the starting point of the rebuild.
                setEntries(PaletteLogic::rebuildEntries(entries_, rawPalette_, groupSimilar_, clusterDeltaE_,
                                                        codegen_->persistedTokens));
            }
            // The page gets the raw values just written; the tree of the mapped text follows.
            const QString qName = QString::fromStdString(name);
            for (const auto& [attribute, value] : changes)
                canvas_->setAttributeByOccurrence(qName, occurrence, attribute, value, [](std::optional<bool>) {});
            registerUndo(before, after, undoName);
            remapLarge(false, {});
        };
    });
}

// Returns the selected element's inner markup. For a large text the first call returns nothing and
// starts a read; selectedInnerChanged tells the views to ask again, and selectedInnerPending()
// tells "not read yet" from "none".
std::optional<QString> AppModel::selectedInner()
{
    if (!loadedSVG_)
        return std::nullopt;
    const SVGSourceNode* node = selectedNodeInTree();
    if (!node)
        return std::nullopt;
    // Views ask on every refresh; a text is converted and scanned once per text and element,
    // not each time.
    SelectedInnerCache& cache = selectedInnerCache_;
    // Texts are compared by buffer address and length, not by content. That holds because the
    // cache keeps its own share of the QString: the buffer cannot be freed and its address reused
    // while it is cached, and a change to the shared string moves to a new buffer.
    if (cache.text.constData() == loadedSVG_->constData() && cache.text.size() == loadedSVG_->size()
        && cache.name == node->name() && cache.occurrence == node->occurrence)
        return cache.inner;
    if (!isLargeText()) {
        const auto inner = SVGSourceOps::getInner(node->name(), node->occurrence, loadedSVG_->toStdString());
        // Marked ready even when no inner markup was found, so a failed lookup is not repeated on
        // each refresh.
        cache = {*loadedSVG_, node->name(), node->occurrence,
                 inner ? std::optional(QString::fromStdString(*inner)) : std::nullopt, true};
        return cache.inner;
    }
    // Converting and scanning tens of megabytes would hold the window still: the worker
    // reads it, and the newest read asked for is the one kept.
    cache = {*loadedSVG_, node->name(), node->occurrence, std::nullopt, false};
    // The cache entry was filled with ready false before the read starts, so further calls for the
    // same text and element return early and start no second read. The weak pointer covers a model
    // destroyed before the answer arrives.
    QPointer<AppModel> weak(this);
    worker_.start([weak, text = *loadedSVG_, name = node->name(), occurrence = node->occurrence](std::stop_token stop) {
        const auto inner = SVGSourceOps::getInner(name, occurrence, text.toStdString());
        // Tested after the scan, so a stopped read runs to its end but posts nothing.
        if (stop.stop_requested())
            return;
        std::optional<QString> read = inner ? std::optional(QString::fromStdString(*inner)) : std::nullopt;
        postTo(weak, [text, name, occurrence, read = std::move(read)](AppModel& model) mutable {
            SelectedInnerCache& cache = model.selectedInnerCache_;
            // The answer is kept only if the cache still waits for this very text and element. If
            // another element was asked about meanwhile, the late answer is dropped. The captured
            // text shares the cached buffer, so comparing addresses works here too.
            if (cache.ready || cache.text.constData() != text.constData() || cache.text.size() != text.size()
                || cache.name != name || cache.occurrence != occurrence)
                return;
            cache.inner = std::move(read);
            cache.ready = true;
            emit model.selectedInnerChanged();
        });
    });
    return std::nullopt;
}

// True only between the start of a large read and its answer. Before selectedInner() has been
// called for the current element the cache does not match, and this is false.
bool AppModel::selectedInnerPending() const
{
    const SelectedInnerCache& cache = selectedInnerCache_;
    const SVGSourceNode* node = selectedNodeInTree();
    return loadedSVG_ && node && !cache.ready && cache.text.constData() == loadedSVG_->constData()
           && cache.text.size() == loadedSVG_->size() && cache.name == node->name()
           && cache.occurrence == node->occurrence;
}

// Replaces the markup inside the selected element. An element that cannot be found and markup that
// changes nothing both end without a commit or an undo step.
void AppModel::setSelectedInner(const QString& inner)
{
    if (!loadedSVG_)
        return;
    const std::optional<SVGSourceNode> node = treeSelectedNode();
    if (!node)
        return;
    if (isLargeText() || defersDocumentOps()) {
        setDirty(true);
        runDocumentOp([this, name = node->name(), occurrence = node->occurrence, inner] {
            // Tested again because the operation may run later than the call. The text is also
            // taken at this point and not when the edit was asked for.
            if (!loadedSVG_)
                return;
            startDocumentJob([this, before = *loadedSVG_, name, occurrence, inner]() -> std::function<void()> {
                const std::string beforeUtf8 = before.toStdString();
                const auto after = SVGSourceOps::setInner(name, occurrence, beforeUtf8, inner.toStdString());
                if (!after || *after == beforeUtf8)
                    return {};
                return [this, before, afterText = QString::fromStdString(*after), name, occurrence] {
                    commitInnerEdit(before, afterText, QString::fromStdString(name), occurrence);
                };
            });
        });
        return;
    }
    const QString before = *loadedSVG_;
    const std::string beforeUtf8 = before.toStdString();
    const auto after = SVGSourceOps::setInner(node->name(), node->occurrence, beforeUtf8, inner.toStdString());
    if (!after || *after == beforeUtf8)
        return;
    commitInnerEdit(before, QString::fromStdString(*after), QString::fromStdString(node->name()), node->occurrence);
}

// Used by both the direct and the worker path. Name and occurrence are carried instead of a node,
// since the ingest builds a new tree and a node pointer would not survive it.
void AppModel::commitInnerEdit(const QString& before, const QString& afterText, const QString& name, qint64 occurrence)
{
    // The element is selected again in the new tree (a large text's tree comes later).
    ingestThen(afterText, undoOriginName(), [this, name, occurrence] {
        if (!treeRoot_)
            return;
        if (auto same = findByNameOccurrence(*treeRoot_, name, occurrence)) {
            setTreeSelectedID(QString::fromStdString(same->id()));
            canvas_->selectOccurrence(name, occurrence, [](std::optional<QString>) {});
        }
    });
    registerUndo(before, afterText, QStringLiteral("Edit Inner"));
}

// Removes the selected element as one undo step. If the element is not found in the text, no
// ingest takes place and no step is recorded.
void AppModel::removeSelected()
{
    if (!loadedSVG_)
        return;
    const std::optional<SVGSourceNode> node = treeSelectedNode();
    if (!node)
        return;
    if (isLargeText() || defersDocumentOps()) {
        setDirty(true);
        // Cleared at once, not when the worker is done; the name and occurrence still reach the
        // operation through the copied node.
        setTreeSelectedID(std::nullopt);
        runDocumentOp([this, name = node->name(), occurrence = node->occurrence] {
            if (!loadedSVG_)
                return;
            startDocumentJob([this, before = *loadedSVG_, name, occurrence]() -> std::function<void()> {
                const auto after = SVGSourceOps::removeElement(name, occurrence, before.toStdString());
                if (!after)
                    return {};
                return [this, before, afterText = QString::fromStdString(*after)] {
                    ingest(afterText, undoOriginName());
                    registerUndo(before, afterText, QStringLiteral("Remove Element"));
                };
            });
        });
        return;
    }
    const QString before = *loadedSVG_;
    const auto after = SVGSourceOps::removeElement(node->name(), node->occurrence, before.toStdString());
    if (!after)
        return;
    // The selection goes before the ingest because the numbering moves up: with "rect#2" of three
    // removed, the former third becomes "rect#2", and a kept id would select it.
    setTreeSelectedID(std::nullopt);
    const QString afterText = QString::fromStdString(*after);
    ingest(afterText, undoOriginName());
    registerUndo(before, afterText, QStringLiteral("Remove Element"));
}

// Selects the node first because removeSelected() takes its element from the selection.
void AppModel::removeNode(const SVGSourceNode& node)
{
    setTreeSelectedID(QString::fromStdString(node.id()));
    removeSelected();
}

// Borrows the selection to make the edit, then gives it back. Only the node's own display and
// visibility attributes are read, not its style attribute or its ancestors.
void AppModel::toggleNodeVisibility(const SVGSourceNode& node)
{
    const std::optional<QString> previous = treeSelectedID_;
    const QString nodeID = QString::fromStdString(node.id());
    setTreeSelectedID(nodeID);
    auto it = node.attributes().find("visibility");
    const bool hidden = it != node.attributes().end() && it->second == "hidden";
    auto display = node.attributes().find("display");
    if (display != node.attributes().end() && display->second == "none") {
        // Hidden by display: showing it removes that, and a hidden visibility with it, so the
        // element really shows; setting visibility on top would hide it further.
        AttributeChanges changes{{QStringLiteral("display"), std::nullopt}};
        if (hidden)
            changes.emplace_back(QStringLiteral("visibility"), std::nullopt);
        setSelectedAttributes(changes, QStringLiteral("Edit display"));
    } else {
        // Showing removes the attribute instead of writing "visible": no attribute becomes
        // "hidden", and the next toggle takes it away again.
        setSelectedAttribute(QStringLiteral("visibility"),
                             hidden ? std::nullopt : std::optional<QString>(QStringLiteral("hidden")));
    }
    // The edit has already copied the element's name and occurrence, so restoring the selection
    // does not redirect one still queued. With nothing selected before, the toggled node stays
    // selected.
    if (previous && *previous != nodeID)
        setTreeSelectedID(previous);
}

} // namespace norv
