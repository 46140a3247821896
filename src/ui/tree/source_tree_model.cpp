#include "ui/tree/source_tree_model.h"

#include <vector>

#include "ui/tree/tree_logic.h"

namespace norv {

SourceTreeModel::SourceTreeModel(QObject* parent) : QAbstractItemModel(parent) {}

void SourceTreeModel::setRoot(const SVGSourceNode* root)
{
    beginResetModel();
    root_ = root;
    links_.clear();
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
    if (!owner || std::size_t(row) >= owner->children.size())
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
    return owner ? int(owner->children.size()) : 0;
}

int SourceTreeModel::columnCount(const QModelIndex&) const
{
    return 1;
}

bool SourceTreeModel::hasChildren(const QModelIndex& parent) const
{
    return rowCount(parent) > 0;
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

QModelIndex SourceTreeModel::indexOfID(const std::string& id) const
{
    if (!root_)
        return QModelIndex();
    // Depth-first with an explicit stack of child positions: no recursion on deep documents.
    std::vector<std::pair<const SVGSourceNode*, std::size_t>> path{{root_, 0}};
    if (root_->id() == id)
        return index(0, 0);
    while (!path.empty()) {
        auto& [owner, next] = path.back();
        if (next >= owner->children.size()) {
            path.pop_back();
            continue;
        }
        const SVGSourceNode* child = &owner->children[next++];
        if (child->id() == id) {
            QModelIndex at = index(0, 0);
            for (std::size_t level = 1; level < path.size(); ++level)
                at = index(int(path[level - 1].second - 1), 0, at);
            return index(int(path.back().second - 1), 0, at);
        }
        if (!child->children.empty())
            path.emplace_back(child, 0);
    }
    return QModelIndex();
}

} // namespace norv
