#include "ui/tree/source_tree_model.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "ui/tree/tree_logic.h"

namespace norv {

SourceTreeModel::SourceTreeModel(QObject* parent) : QAbstractItemModel(parent) {}

void SourceTreeModel::setRoot(const SVGSourceNode* root)
{
    beginResetModel();
    root_ = root;
    links_.clear();
    offered_.clear();
    lastRemembered_ = nullptr;
    endResetModel();
}

const SVGSourceNode* SourceTreeModel::node(const QModelIndex& index) const
{
    if (!index.isValid() || !root_)
        return nullptr;
    const auto* parent = static_cast<const SVGSourceNode*>(index.internalPointer());
    if (!parent)
        return root_;
    return &parent->children[std::size_t(index.row())];
}

void SourceTreeModel::remember(const SVGSourceNode* node, const QModelIndex& index) const
{
    if (node == lastRemembered_)
        return;
    lastRemembered_ = node;
    if (links_.contains(node))
        return;
    const auto* parent = static_cast<const SVGSourceNode*>(index.internalPointer());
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
    if (!owner || row >= offered(owner))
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
    return createIndex(int(owner - grand->children.data()), 0, grand);
}

int SourceTreeModel::rowCount(const QModelIndex& parent) const
{
    if (!root_)
        return 0;
    if (!parent.isValid())
        return 1;
    const SVGSourceNode* owner = node(parent);
    return owner ? offered(owner) : 0;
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
    QModelIndex at = index(0, 0);
    for (const auto& [owner, next] : path) {
        const int row = int(next - 1);
        offer(at, row + 1);
        at = index(row, 0, at);
    }
    return at;
}

int SourceTreeModel::offered(const SVGSourceNode* node) const
{
    const int all = int(node->children.size());
    if (all <= kRowRun)
        return all;
    return offered_.value(node, kRowRun);
}

void SourceTreeModel::offer(const QModelIndex& parent, int rows)
{
    const SVGSourceNode* owner = node(parent);
    if (!owner)
        return;
    const int all = int(owner->children.size());
    const int have = offered(owner);
    // Whole runs, so the rows below the one asked for show too.
    const int want = std::min(all, (rows + kRowRun - 1) / kRowRun * kRowRun);
    if (want <= have)
        return;
    beginInsertRows(parent, have, want - 1);
    offered_.insert(owner, want);
    endInsertRows();
}

bool SourceTreeModel::hasMoreRows(const QModelIndex& parent) const
{
    const SVGSourceNode* owner = node(parent);
    return owner && offered(owner) < int(owner->children.size());
}

bool SourceTreeModel::showMore(const QModelIndex& parent)
{
    if (!hasMoreRows(parent))
        return false;
    offer(parent, offered(node(parent)) + kRowRun);
    return true;
}

} // namespace norv
