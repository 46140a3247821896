/*
 * Presents a tree of source nodes to Qt's views without building an item per element. An index
 * carries the pointer of its parent node, null for the root's row, and its row becomes a child
 * position by adding the start of that parent's window. index() notes each parent's own place as
 * it hands out children, and parent() and depth() read it back. Searches by id end in reveal(),
 * which moves or grows a window through setWindow(), where added and removed rows are announced.
 */
#include "ui/tree/source_tree_model.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "ui/tree/tree_logic.h"

namespace norv {

SourceTreeModel::SourceTreeModel(QObject* parent) : QAbstractItemModel(parent) {}

// Links and windows are keyed by node address, so they go with the old tree: a new node at a
// reused address would otherwise inherit a stale parent, depth or window.
void SourceTreeModel::setRoot(const SVGSourceNode* root)
{
    beginResetModel();
    root_ = root;
    links_.clear();
    windows_.clear();
    lastRemembered_ = nullptr;
    endResetModel();
}

const SVGSourceNode* SourceTreeModel::node(const QModelIndex& index) const
{
    if (!index.isValid() || !root_)
        return nullptr;
    const auto* parent = static_cast<const SVGSourceNode*>(index.internalPointer());
    // Only the root's index is made with a null pointer; for the others, row 5 under a window
    // starting at 3000 is child 3005.
    if (!parent)
        return root_;
    return &parent->children[std::size_t(window(parent).first + index.row())];
}

void SourceTreeModel::remember(const SVGSourceNode* node, const QModelIndex& index) const
{
    if (node == lastRemembered_)
        return;
    lastRemembered_ = node;
    if (links_.contains(node))
        return;
    const auto* parent = static_cast<const SVGSourceNode*>(index.internalPointer());
    // The parent already has its link, because the index passed in was itself made under that
    // parent's index. The root gets a null parent and depth 0.
    const int depth = parent ? links_.value(parent).depth + 1 : 0;
    links_.insert(node, Link{parent, depth});
}

int SourceTreeModel::depth(const QModelIndex& index) const
{
    if (!index.isValid())
        return 0;
    const auto* parent = static_cast<const SVGSourceNode*>(index.internalPointer());
    if (!parent)
        return 0;
    return links_.value(parent).depth + 1;
}

QModelIndex SourceTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (!root_ || column != 0 || row < 0)
        return QModelIndex();
    if (!parent.isValid())
        return row == 0 ? createIndex(0, 0, nullptr) : QModelIndex();
    const SVGSourceNode* owner = node(parent);
    if (!owner)
        return QModelIndex();
    const Window offered = window(owner);
    if (row >= offered.end - offered.first)
        return QModelIndex();
    remember(owner, parent);
    return createIndex(row, 0, owner);
}

QModelIndex SourceTreeModel::parent(const QModelIndex& child) const
{
    if (!child.isValid() || !root_)
        return QModelIndex();
    const auto* owner = static_cast<const SVGSourceNode*>(child.internalPointer());
    if (!owner)
        return QModelIndex();
    const auto link = links_.constFind(owner);
    if (link == links_.constEnd() || !link->parent)
        return createIndex(0, 0, nullptr);
    const SVGSourceNode* grand = link->parent;
    // Siblings lie side by side in memory, so the pointer difference is the child position: an
    // owner at position 2010 in a window starting at 1000 has row 1010. This holds only while the
    // children are not moved.
    return createIndex(int(owner - grand->children.data()) - window(grand).first, 0, grand);
}

int SourceTreeModel::rowCount(const QModelIndex& parent) const
{
    if (!root_)
        return 0;
    if (!parent.isValid())
        return 1;
    const SVGSourceNode* owner = node(parent);
    if (!owner)
        return 0;
    const Window offered = window(owner);
    return offered.end - offered.first;
}

int SourceTreeModel::columnCount(const QModelIndex&) const
{
    return 1;
}

bool SourceTreeModel::hasChildren(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return root_ != nullptr;
    const SVGSourceNode* owner = node(parent);
    return owner && !owner->children.empty();
}

QVariant SourceTreeModel::data(const QModelIndex& index, int role) const
{
    const SVGSourceNode* n = node(index);
    if (!n)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromStdString(n->displayLabel());
    case DepthRole:
        return depth(index);
    case HiddenRole:
        return TreeLogic::hiddenAttr(n->attributes());
    case IDRole:
        return QString::fromStdString(n->id());
    default:
        return QVariant();
    }
}

QModelIndex SourceTreeModel::indexOfID(std::string_view id)
{
    // The last '#' splits the id, and the number must reach the end of the text: "path#12" gives
    // path and 12, while "path#" and "path#1x" give an invalid index.
    const std::size_t hash = id.rfind('#');
    if (hash == std::string_view::npos)
        return QModelIndex();
    std::int64_t occurrence = 0;
    const char* last = id.data() + id.size();
    const auto [end, error] = std::from_chars(id.data() + hash + 1, last, occurrence);
    if (error != std::errc() || end != last)
        return QModelIndex();
    return indexOf(id.substr(0, hash), occurrence);
}

QModelIndex SourceTreeModel::indexOf(std::string_view name, std::int64_t occurrence)
{
    if (!root_)
        return QModelIndex();
    // The occurrence decides nearly every comparison, so a walk of millions of elements
    // costs milliseconds. Depth-first with an explicit stack of child positions, which
    // ends as the path of rows down to the element.
    const auto matches = [&](const SVGSourceNode& n) { return n.occurrence == occurrence && n.name() == name; };
    std::vector<std::pair<const SVGSourceNode*, std::size_t>> path;
    if (!matches(*root_)) {
        path.emplace_back(root_, 0);
        bool found = false;
        while (!path.empty() && !found) {
            // Both names refer into the stack's last entry, which emplace_back below may move, so
            // next is advanced before the push and neither is used after it in this round.
            auto& [owner, next] = path.back();
            if (next >= owner->children.size()) {
                path.pop_back();
                continue;
            }
            const SVGSourceNode& child = owner->children[next++];
            if (matches(child))
                found = true;
            else if (!child.children.empty())
                path.emplace_back(&child, 0);
        }
        if (!found)
            return QModelIndex();
    }
    // Each next stands one past the child taken: entries with next 3 and 1 mean child 2 of the
    // root, then child 0 of that. The path is empty when the root itself matched. The row is
    // worked out after reveal(), which may have moved the window.
    QModelIndex at = index(0, 0);
    for (const auto& [owner, next] : path) {
        const int child = int(next - 1);
        reveal(at, child);
        at = index(child - window(owner).first, 0, at);
    }
    return at;
}

int SourceTreeModel::position(const QModelIndex& index) const
{
    if (!index.isValid())
        return 0;
    const auto* parent = static_cast<const SVGSourceNode*>(index.internalPointer());
    return parent ? window(parent).first + index.row() : 0;
}

SourceTreeModel::Window SourceTreeModel::window(const SVGSourceNode* node) const
{
    const int all = int(node->children.size());
    if (all <= kRowRun)
        return {0, all};
    // A missing entry stands for the first run, so an untouched parent costs no storage.
    return windows_.value(node, Window{0, kRowRun});
}

// Callers have checked that the parent has a node. Each new window is stored between the begin and
// end calls, where Qt expects the row count to change.
void SourceTreeModel::setWindow(const QModelIndex& parent, Window to)
{
    const SVGSourceNode* owner = node(parent);
    const Window from = window(owner);
    const auto store = [&](Window w) {
        if (w.first == 0 && w.end == std::min(int(owner->children.size()), kRowRun))
            windows_.remove(owner);
        else
            windows_.insert(owner, w);
    };
    // From [0, 2000), a target of [8000, 10000) is apart and replaces it, while [2000, 4000)
    // touches and gives [0, 4000).
    if (to.first > from.end || to.end < from.first) {
        // Apart from what is offered: the rows offered go and the new ones come.
        beginRemoveRows(parent, 0, from.end - from.first - 1);
        store(Window{from.first, from.first});
        endRemoveRows();
        beginInsertRows(parent, 0, to.end - to.first - 1);
        store(to);
        endInsertRows();
        return;
    }
    // Touching or overlapping: grown at either end, never shrunk.
    if (to.first < from.first) {
        // Rows added in front push the old ones down: when [5000, 7000) grows to start at 3000,
        // old row 0 becomes row 2000 and keeps position 5000.
        beginInsertRows(parent, 0, from.first - to.first - 1);
        store(Window{to.first, from.end});
        endInsertRows();
    }
    // Read again, since the growth above may have changed where the window starts.
    const Window now = window(owner);
    if (to.end > now.end) {
        beginInsertRows(parent, now.end - now.first, to.end - now.first - 1);
        store(Window{now.first, to.end});
        endInsertRows();
    }
}

void SourceTreeModel::reveal(const QModelIndex& parent, int position)
{
    const SVGSourceNode* owner = node(parent);
    if (!owner)
        return;
    const int all = int(owner->children.size());
    const Window offered = window(owner);
    if (position >= offered.first && position < offered.end)
        return;
    // Close below what is offered: the rows grow down to it in whole runs. Elsewhere: a run
    // around it, so its row shows with its neighbours whatever its position.
    if (position >= offered.end && position < offered.end + 2 * kRowRun) {
        // With [0, 2000) offered, position 4500 rounds up to an end of 6000, cut to the number of
        // children.
        const int end = std::min(all, offered.first + (position - offered.first) / kRowRun * kRowRun + kRowRun);
        setWindow(parent, Window{offered.first, std::max(end, position + 1)});
        return;
    }
    // Position 50000 gets [49000, 51000). When the run still meets the offered one, as for a
    // position just above it, setWindow() joins the two.
    const int first = std::max(0, position - kRowRun / 2);
    setWindow(parent, Window{first, std::min(all, first + kRowRun)});
}

bool SourceTreeModel::hasMoreRows(const QModelIndex& parent) const
{
    const SVGSourceNode* owner = node(parent);
    return owner && window(owner).end < int(owner->children.size());
}

bool SourceTreeModel::hasEarlierRows(const QModelIndex& parent) const
{
    const SVGSourceNode* owner = node(parent);
    return owner && window(owner).first > 0;
}

bool SourceTreeModel::showMore(const QModelIndex& parent)
{
    if (!hasMoreRows(parent))
        return false;
    const SVGSourceNode* owner = node(parent);
    const Window offered = window(owner);
    setWindow(parent, Window{offered.first, std::min(int(owner->children.size()), offered.end + kRowRun)});
    return true;
}

bool SourceTreeModel::showEarlier(const QModelIndex& parent)
{
    if (!hasEarlierRows(parent))
        return false;
    const Window offered = window(node(parent));
    setWindow(parent, Window{std::max(0, offered.first - kRowRun), offered.end});
    return true;
}

} // namespace norv
