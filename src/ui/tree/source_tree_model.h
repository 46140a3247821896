#pragma once
// The document's source tree as an item model that makes rows on demand. An index points
// at its parent node and holds its row, so making one costs nothing and the outline of a
// document with millions of elements is only walked where the user unfolds it.
#include <QAbstractItemModel>
#include <QHash>

#include "document/source_tree.h"

namespace norv {

class SourceTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Role { DepthRole = Qt::UserRole + 1, HiddenRole, IDRole };

    explicit SourceTreeModel(QObject* parent = nullptr);

    // Shows the tree under `root` (nullptr: nothing). The node must outlive the next call.
    void setRoot(const SVGSourceNode* root);
    const SVGSourceNode* root() const { return root_; }

    // The node of an index; nullptr for an invalid one.
    const SVGSourceNode* node(const QModelIndex& index) const;
    // 0 for the root, one more per level below it.
    int depth(const QModelIndex& index) const;
    // The index of the node with this tree id, found depth-first; invalid when none has it.
    QModelIndex indexOfID(const std::string& id) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    struct Link {
        const SVGSourceNode* parent = nullptr;
        int depth = 0;
    };
    // Records where a node that has become a parent of indexes sits.
    void remember(const SVGSourceNode* node, const QModelIndex& index) const;

    const SVGSourceNode* root_ = nullptr;
    mutable QHash<const SVGSourceNode*, Link> links_;
    mutable const SVGSourceNode* lastRemembered_ = nullptr;
};

} // namespace norv
