#pragma once
// The document's source tree as an item model that makes rows on demand. An index points
// at its parent node and holds its row, so making one costs nothing and the outline of a
// document with millions of elements is only walked where the user unfolds it. A parent
// with many children offers them in runs of kRowRun rows: a view lays out every row a
// model offers under an unfolded parent, and a million rows take it most of a second.
#include <QAbstractItemModel>
#include <QHash>

#include <string>
#include <string_view>

#include "document/source_tree.h"

namespace norv {

class SourceTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Role { DepthRole = Qt::UserRole + 1, HiddenRole, IDRole };
    // Rows a parent offers at first, and how many more each showMore adds.
    static constexpr int kRowRun = 2000;

    explicit SourceTreeModel(QObject* parent = nullptr);

    // Shows the tree under `root` (nullptr: nothing). The node must outlive the next call.
    void setRoot(const SVGSourceNode* root);
    const SVGSourceNode* root() const { return root_; }

    // The node of an index; nullptr for an invalid one.
    const SVGSourceNode* node(const QModelIndex& index) const;
    // 0 for the root, one more per level below it.
    int depth(const QModelIndex& index) const;
    // The index of the element with this tree id ("name#occurrence"), offering the rows
    // down to it when they are not offered yet; invalid when no element has it.
    QModelIndex indexOfID(std::string_view id);
    QModelIndex indexOf(std::string_view name, std::int64_t occurrence);

    // True when the parent has children it does not offer yet.
    bool hasMoreRows(const QModelIndex& parent) const;
    // Offers the next run of the parent's children; false when all are offered.
    bool showMore(const QModelIndex& parent);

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
    // Rows offered under a node.
    int offered(const SVGSourceNode* node) const;
    // Offers rows under the parent until there are at least `rows`.
    void offer(const QModelIndex& parent, int rows);

    const SVGSourceNode* root_ = nullptr;
    mutable QHash<const SVGSourceNode*, Link> links_;
    mutable const SVGSourceNode* lastRemembered_ = nullptr;
    // Parents that offer more than their first run.
    QHash<const SVGSourceNode*, int> offered_;
};

} // namespace norv
