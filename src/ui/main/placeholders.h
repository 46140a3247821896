#pragma once
// Stand-ins for the views that fill the main window's places later (toolbar, raw
// editor, empty state). Each shows the model's state
// read-only, in the place and size the real view takes, and is replaced as a whole.
#include <QWidget>

#include "ui/main/glass.h"

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;

namespace norv {

class AppModel;
class DocumentCommands;

// The floating toolbar's place: the File menu, the document title with its unsaved marker
// and the Save button.
class ToolbarPlaceholder : public GlassPanel {
    Q_OBJECT
public:
    ToolbarPlaceholder(AppModel& model, DocumentCommands& commands, QWidget* parent = nullptr);
    QString titleText() const;
    QPushButton* saveButton() const { return save_; }
    QSize sizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void fillFileMenu();
    AppModel& model_;
    DocumentCommands& commands_;
    QToolButton* file_;
    QWidget* dot_;
    QLabel* title_;
    QLabel* edited_;
    QPushButton* save_;
};

// The raw source editor drawer's place: the document's source, read-only.
class RawEditorPlaceholder : public GlassPanel {
    Q_OBJECT
public:
    explicit RawEditorPlaceholder(AppModel& model, QWidget* parent = nullptr);

private:
    void refresh();
    AppModel& model_;
    QPlainTextEdit* text_;
};

// The empty state's place: a dashed drop frame with the three ways in.
class EmptyStatePlaceholder : public QWidget {
    Q_OBJECT
public:
    EmptyStatePlaceholder(DocumentCommands& commands, QWidget* parent = nullptr);
    void setDragOver(bool on);
    bool dragOver() const { return dragOver_; }

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QRect frameRect() const;
    void refreshSymbols();
    bool dragOver_ = false;
    QWidget* content_;
    QLabel* symbol_;
    QList<QPair<QPushButton*, QString>> buttons_;
};

} // namespace norv
