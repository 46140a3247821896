#pragma once
// Stand-ins for the views that fill the main window's places later (element tree, node
// editor, palette inspector). Each shows the model's state read-only, in the
// place and size the real view takes, and is replaced as a whole.
#include <QWidget>

#include "ui/main/glass.h"

class QLabel;
class QListWidget;
class QPushButton;
class QToolButton;
class QTreeWidget;

namespace norv {

class AppModel;
class DocumentCommands;

// The element tree's place: the document's elements as an outline.
class TreePlaceholder : public QWidget {
    Q_OBJECT
public:
    explicit TreePlaceholder(AppModel& model, QWidget* parent = nullptr);

private:
    void refresh();
    AppModel& model_;
    QTreeWidget* tree_;
};

// The node editor's place: the attributes of the element selected in the tree.
class NodeEditorPlaceholder : public QWidget {
    Q_OBJECT
public:
    explicit NodeEditorPlaceholder(AppModel& model, QWidget* parent = nullptr);

private:
    void refresh();
    AppModel& model_;
    QLabel* hint_;
};

// The palette inspector's place: the palette rows with their swatches and counts.
class InspectorPlaceholder : public GlassPanel {
    Q_OBJECT
public:
    explicit InspectorPlaceholder(AppModel& model, QWidget* parent = nullptr);

private:
    void refresh();
    AppModel& model_;
    QLabel* heading_;
    QListWidget* rows_;
};

} // namespace norv
