#pragma once
// The attribute editor of the element selected in the tree: colours, opacities, stroke
// width, visibility, transform, geometry, view box and inner markup, and removing the
// element. It never edits the text itself: every change goes to the model's selection
// operations, and the rows show what the model republishes.
#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/node_editor/node_editor_logic.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QSlider;
class QStackedLayout;
class QToolButton;
class QVBoxLayout;

namespace norv {

class AppModel;
struct SVGSourceNode;

class NodeEditPanel : public QWidget {
    Q_OBJECT
public:
    using ColorChooser = std::function<std::optional<QColor>(const QColor& initial, QWidget* parent)>;

    explicit NodeEditPanel(AppModel& model, ColorChooser chooser = nullptr, QWidget* parent = nullptr);

    enum class Showing { batchNotice, nothingSelected, editor };
    Showing showing() const { return showing_; }

    // The controls of the element being edited, by attribute (nullptr when absent).
    QLineEdit* field(const QString& attribute) const;
    QToolButton* removeButton(const QString& attribute) const;
    QToolButton* colorWell(const QString& attribute) const;
    QSlider* opacitySlider(const QString& attribute) const;
    QLabel* opacityLabel(const QString& attribute) const;
    QPushButton* visibilitySegment(int index) const;
    QLineEdit* viewBoxField(int index) const;
    QPushButton* fitButton() const { return fit_; }
    QLabel* headerLabel() const { return header_; }
    QLabel* occurrenceLabel() const { return occurrence_; }
    QPlainTextEdit* innerEditor() const { return inner_; }
    QPushButton* applyButton() const { return apply_; }
    QPushButton* reloadButton() const { return reload_; }
    QLabel* selfClosingLabel() const { return selfClosing_; }
    QPushButton* removeElementButton() const { return removeElement_; }
    QWidget* geometrySection() const { return geometry_; }
    const NodeEditorLogic::InnerDraft& draft() const { return draft_; }

private:
    struct ValueRow {
        QString attribute;
        enum class Kind { color, text, opacity } kind;
        QLineEdit* field = nullptr;
        QToolButton* well = nullptr;
        QSlider* slider = nullptr;
        QLabel* label = nullptr;
        QToolButton* remove = nullptr;
    };

    void refresh();
    std::optional<QString> shownValue(const SVGSourceNode& node, const QString& name);
    // The CSS sheets of the document on show, read again when its text changes.
    const std::vector<std::string>& documentSheets();
    // The pages other than "Select an element", made the first time they show.
    QWidget* batchNoticePage();
    QScrollArea* editorPage();
    void build(const SVGSourceNode& node);
    void refreshValues(const SVGSourceNode& node);
    void write(const QString& attribute, const std::optional<QString>& value);
    // Writes a row's property into the selected element's style declaration of it, or its attribute.
    void writePlaced(const QString& attribute, const std::optional<QString>& value);
    // A write typed into a field: the field's consecutive writes, until it loses focus or
    // Return is pressed, undo as one step.
    void writeFromField(QLineEdit* field, const QString& attribute, const std::optional<QString>& value);
    void endFieldEdit();
    // Undo and redo keys in a field go to the document's history, never the field's own.
    void watchField(QLineEdit* field);
    bool eventFilter(QObject* watched, QEvent* event) override;
    QWidget* colorRow(const NodeEditorLogic::AttributeRow& spec, QWidget* parent);
    QWidget* textRow(const QString& caption, const QString& attribute, const QString& placeholder, QWidget* parent);
    QWidget* opacityRow(const NodeEditorLogic::AttributeRow& spec, QWidget* parent);
    QWidget* visibilityRow(QWidget* parent);
    QWidget* viewBoxRow(QWidget* parent);
    QWidget* innerSection(QWidget* parent);
    QToolButton* makeRemoveButton(const QString& attribute, QWidget* parent);
    void applyInner();

    AppModel& model_;
    ColorChooser chooser_;
    Showing showing_ = Showing::nothingSelected;
    QStackedLayout* stack_;
    QWidget* batchNotice_ = nullptr;
    QWidget* empty_;
    QScrollArea* scroll_ = nullptr;
    QWidget* editor_ = nullptr;
    QString builtFor_; // the address the editor was built for
    std::vector<ValueRow> rows_;
    QLabel* header_ = nullptr;
    QLabel* occurrence_ = nullptr;
    QPushButton* segments_[3] = {nullptr, nullptr, nullptr};
    QLineEdit* viewBox_[4] = {nullptr, nullptr, nullptr, nullptr};
    QToolButton* viewBoxRemove_ = nullptr;
    QPushButton* fit_ = nullptr;
    QWidget* geometry_ = nullptr;
    QPlainTextEdit* inner_ = nullptr;
    QPushButton* apply_ = nullptr;
    QPushButton* reload_ = nullptr;
    QLabel* selfClosing_ = nullptr;
    QPushButton* removeElement_ = nullptr;
    NodeEditorLogic::InnerDraft draft_;
    QLineEdit* editingField_ = nullptr; // the field whose writes are being merged
    quint64 editKey_ = 0;
    QString sheetsText_;
    std::vector<std::string> sheets_;
};

} // namespace norv
