#pragma once
// What the work area shows without a document: a dashed drop frame with the ways in ("Open
// SVG…", "Paste", "Try a Sample") and, when there are recent files, a strip of their
// thumbnails that reopen them. The canvas area accepts drops; this view only brightens its
// frame while a file hovers.
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace norv {

class AppModel;
class DocumentCommands;

class EmptyStateView : public QWidget {
    Q_OBJECT
public:
    EmptyStateView(AppModel& model, DocumentCommands& commands, QWidget* parent = nullptr);

    void setDragOver(bool on);
    bool dragOver() const { return dragOver_; }

    // The parts, for tests.
    QWidget* dropFrame() const { return frame_; }
    QPushButton* button(const QString& id) const;
    QWidget* recentRow() const { return recentRow_; }
    QList<QToolButton*> recentTileButtons() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void refreshRecents();
    void refreshSymbols();

    AppModel& model_;
    DocumentCommands& commands_;
    bool dragOver_ = false;
    QWidget* frame_;
    QLabel* symbol_;
    QLabel* hintIcon_;
    QList<QPair<QPushButton*, QString>> buttons_;
    QWidget* recentRow_;
    QScrollArea* recentScroll_;
    QWidget* tiles_;
    QHBoxLayout* tileRow_;
};

} // namespace norv
