#pragma once
// The document's source tree as an item model that makes rows on demand. An index points
// at its parent node and holds its row, so making one costs nothing and the outline of a
// document with millions of elements is only walked where the user unfolds it. A parent
// with many children offers a window of them (a view lays out every row a model offers
// under an unfolded parent, and a million rows take it most of a second): its first run at
// first, a run around an element asked for further down, and more runs as the view
// scrolls past either end.
#include <QAbstractItemModel>
#include <QHash>

#include <cstdint>
#include <string_view>

#include "document/source_tree.h"

namespace norv {

class SourceTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Role { DepthRole = Qt::UserRole + 1, HiddenRole, IDRole };
    // Rows a parent offers at first, and how many more each showMore/showEarlier adds.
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
    // around it when they are not offered yet; invalid when no element has it.
    QModelIndex indexOfID(std::string_view id);
    QModelIndex indexOf(std::string_view name, std::int64_t occurrence);
    // Where the index's element sits among all its parent's children (its row counts only
    // the offered ones).
    int position(const QModelIndex& index) const;

    // True when the parent has children after (before) the ones it offers.
    bool hasMoreRows(const QModelIndex& parent) const;
    bool hasEarlierRows(const QModelIndex& parent) const;
    // Offers the next (previous) run of the parent's children; false when there is none.
    bool showMore(const QModelIndex& parent);
    bool showEarlier(const QModelIndex& parent);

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
    // The children a parent offers: positions [first, end).
    struct Window {
        int first = 0;
        int end = 0;
    };
    // Records where a node that has become a parent of indexes sits.
    void remember(const SVGSourceNode* node, const QModelIndex& index) const;
    Window window(const SVGSourceNode* node) const;
    // Makes the parent offer the child at `position`, with rows around it.
    void reveal(const QModelIndex& parent, int position);
    void setWindow(const QModelIndex& parent, Window to);

    const SVGSourceNode* root_ = nullptr;
    mutable QHash<const SVGSourceNode*, Link> links_;
    mutable const SVGSourceNode* lastRemembered_ = nullptr;
    // Parents whose window is not their first run.
    QHash<const SVGSourceNode*, Window> windows_;
};

} // namespace norv
