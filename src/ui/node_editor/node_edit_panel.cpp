/*
 * Edits the selected element of an SVG source tree through a column of fields, sliders and
 * buttons, and shows a notice instead when nothing is selected or in batch mode. Model signals
 * lead to refresh, which picks the page, settles the markup draft, builds the widgets when the
 * element's address changes and then fills them. User input goes the other way: a handler calls
 * write or writeFromField, writePlaced picks the attribute to change, and the model's signals
 * bring the result back. Showing a value must therefore never count as an edit. Row widgets live
 * only until the next build.
 */
#include "ui/node_editor/node_edit_panel.h"

#include <QButtonGroup>
#include <QColorDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "document/paint_places.h"
#include "document/sheet_cascade.h"
#include "model/app_model.h"
#include "ui/inspector/panel_symbols.h"
#include "ui/main/glass.h"
#include "ui/main/symbols.h"

namespace norv {

using namespace NodeEditorLogic;

namespace {

// One slider step is 0.001 of opacity: position 250 stands for 0.25, and the far right for 1.
constexpr int kSliderSteps = 1000;

QFont sized(int pixels, QFont::Weight weight = QFont::Normal)
{
    QFont font;
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

QFont monospace(int pixels, QFont::Weight weight = QFont::Normal)
{
    QFont font(QStringLiteral("monospace"));
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

QLabel* caption(const QString& text, QWidget* parent, QFont::Weight weight = QFont::Medium)
{
    auto* label = new QLabel(text, parent);
    label->setFont(sized(11, weight));
    return label;
}

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: rgba(128,128,128,0.35);"));
    return line;
}

// A missing attribute gives none, while one that is present but empty gives an empty string, and
// callers rely on the difference. The attributes are held in a local so that the iterator stays
// valid until its text is copied into the result.
std::optional<QString> attributeOf(const SVGSourceNode& node, const QString& name)
{
    const SVGSourceAttributes attributes = node.attributes();
    const auto it = attributes.find(name.toStdString());
    if (it == attributes.end())
        return std::nullopt;
    return QString::fromUtf8(it->second.data(), qsizetype(it->second.size()));
}

// The value the document's style sheets give the element's property; none without one.
std::optional<QString> sheetValueOf(const std::vector<std::string>& sheets, const SVGSourceNode& node,
                                    const QString& name)
{
    if (sheets.empty())
        return std::nullopt;
    const std::string qualified = node.name();
    // An element without an id or class is looked up with empty text in that place.
    const std::string id = attributeOf(node, QStringLiteral("id")).value_or(QString()).toStdString();
    const std::string classes = attributeOf(node, QStringLiteral("class")).value_or(QString()).toStdString();
    const auto value = SheetCascade::sheetValue(sheets, {PaintPlaces::localName(qualified), id, classes}, name.toStdString());
    return value ? std::optional(QString::fromStdString(*value)) : std::nullopt;
}

// Inner markup beyond this many characters is left to the source editor: a plain text
// editor holding megabytes would stall every keystroke.
constexpr qsizetype kMaxInnerEditLength = 512 * 1024;

// Name and occurrence together, such as "rect#2". The panel compares this text to decide whether
// its widgets and its draft still belong to the selected element.
QString addressOf(const SVGSourceNode& node)
{
    return QString::fromStdString(node.name()) + u'#' + QString::number(node.occurrence);
}

// Sets a field's text unless it already writes that value (the user may be typing blanks)
// or holds a value still being typed that is not written yet.
void showValue(QLineEdit* field, const QString& value)
{
    // Only a focused field can hold back the document's value; without focus it takes the value
    // even when it is marked invalid.
    if (field->hasFocus() && (fieldKeepsText(field->text(), value) || field->property("invalid").toBool()))
        return;
    // Setting equal text again would still move the cursor to the end and drop the field's own
    // history. setText does not emit textEdited, so showing a value here cannot write it back to
    // the document.
    if (field->text() != value)
        field->setText(value);
}

// Marks a paint field whose text is no paint (and so is not written), or clears the mark.
void markInvalid(QLineEdit* field, bool invalid)
{
    // The mark is a dynamic property that showValue and watchField read as well; a field that was
    // never marked reads as false. Returning early spares the style sheet from being set again on
    // every keystroke.
    if (field->property("invalid").toBool() == invalid)
        return;
    field->setProperty("invalid", invalid);
    field->setToolTip(invalid ? QStringLiteral("Not a colour the palette can show (#rrggbb, #rgb, rgb() or a basic name) "
                                               "— not written until it is one")
                              : QString());
    field->setStyleSheet(invalid ? QStringLiteral("QLineEdit { border: 1px solid #d93a30; border-radius: 3px; }")
                                 : QString());
}

// A colour well: the colour in a rounded box, a transparent checker when there is none.
class WellButton : public QToolButton {
public:
    // The colour is a plain member that does not repaint by itself: whoever sets it calls update()
    // afterwards, as refreshValues does.
    explicit WellButton(QWidget* parent) : QToolButton(parent) { setFixedSize(36, 24); }
    std::optional<QColor> color;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // The inset keeps the one-pixel outline inside the widget, where it is not cut off at the
        // edge.
        path.addRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 5, 5);
        if (color) {
            p.fillPath(path, *color);
        } else {
            p.setClipPath(path);
            // Squares of 6 pixels alternate by the parity of their column plus row: at (6, 0) the
            // sum is 1 and the square is light, at (6, 6) it is 2 and the square is dark.
            for (int y = 0; y < height(); y += 6)
                for (int x = 0; x < width(); x += 6)
                    p.fillRect(x, y, 6, 6, ((x + y) / 6) % 2 ? QColor(255, 255, 255, 40) : QColor(0, 0, 0, 30));
            // The clip is lifted before the outline is drawn, since it would cut away the outer
            // half of the stroke.
            p.setClipping(false);
        }
        p.setPen(QPen(QColor(128, 128, 128, 160), 1));
        p.drawPath(path);
    }
};

} // namespace

// The chooser can be supplied by the caller, and without one the Qt colour dialog is used. Either
// way it answers none when the user cancels, and the colour well then writes nothing.
NodeEditPanel::NodeEditPanel(AppModel& model, ColorChooser chooser, QWidget* parent)
    : QWidget(parent), model_(model), chooser_(std::move(chooser))
{
    setObjectName(QStringLiteral("NodeEditPanel"));
    if (!chooser_) {
        chooser_ = [](const QColor& initial, QWidget* parent) -> std::optional<QColor> {
            const QColor color = QColorDialog::getColor(initial, parent, QString(), QColorDialog::DontUseNativeDialog);
            return color.isValid() ? std::optional<QColor>(color) : std::nullopt;
        };
    }
    // "Select an element" is the page a window opens with; the batch notice and the editor
    // are made the first time they show.
    stack_ = new QStackedLayout(this);
    empty_ = new QWidget(this);
    auto* emptyColumn = new QVBoxLayout(empty_);
    auto* select = secondaryLabel(QStringLiteral("Select an element"), 11, empty_);
    select->setAlignment(Qt::AlignCenter);
    emptyColumn->addStretch(1);
    emptyColumn->addWidget(select);
    emptyColumn->addStretch(1);
    stack_->addWidget(empty_);

    // All these signals end in the same refresh, which reads its state from the model afresh.
    // Several of them arriving for one change repeat work but do no harm, and their order does not
    // matter.
    for (auto signal : {&AppModel::batchModeChanged, &AppModel::treeRootChanged, &AppModel::treeSelectedIDChanged,
                        &AppModel::loadedSVGChanged, &AppModel::intrinsicSizeChanged, &AppModel::selectedInnerChanged})
        connect(&model_, signal, this, &NodeEditPanel::refresh);
    // The model may already hold a selection or be in batch mode, and no signal would announce
    // that to a panel made later.
    refresh();
}

QWidget* NodeEditPanel::batchNoticePage()
{
    // Made once and kept: later calls return the same page, so it is added to the stack a single
    // time.
    if (batchNotice_)
        return batchNotice_;
    batchNotice_ = new QWidget(this);
    auto* notice = new QVBoxLayout(batchNotice_);
    notice->setSpacing(8);
    notice->addStretch(1);
    auto* grid = new QLabel(batchNotice_);
    drawWithPalette(grid, [grid] {
        grid->setPixmap(panelSymbol(QStringLiteral("square.grid.2x2"), secondaryTextColor(grid->palette()), 20, 2));
    });
    grid->setAlignment(Qt::AlignCenter);
    notice->addWidget(grid);
    auto* title = caption(QStringLiteral("Per-node editing is single-file only"), batchNotice_, QFont::DemiBold);
    title->setAlignment(Qt::AlignCenter);
    notice->addWidget(title);
    auto* body = secondaryLabel(QStringLiteral("Click a file in the strip below to preview it. Open the file directly "
                                          "(File \u2192 Open) to edit its nodes."),
                           10, batchNotice_);
    body->setWordWrap(true);
    body->setAlignment(Qt::AlignCenter);
    body->setContentsMargins(10, 0, 10, 0);
    notice->addWidget(body);
    notice->addStretch(1);
    // The page has to be in the stack before refresh can make it current, because a stacked layout
    // only switches to widgets it already holds.
    stack_->addWidget(batchNotice_);
    return batchNotice_;
}

// Makes the scroll area on first use and keeps it for the life of the panel. build replaces only
// the widget inside it, so the page's place in the stack stays the same.
QScrollArea* NodeEditPanel::editorPage()
{
    if (scroll_)
        return scroll_;
    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The panel's glass shows through the editor.
    scroll_->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget#NodeEditorContent "
                                          "{ background: transparent; }"));
    scroll_->viewport()->setAutoFillBackground(false);
    scroll_->setAutoFillBackground(false);
    stack_->addWidget(scroll_);
    return scroll_;
}

// Batch mode is looked at before the selection, so its notice wins even when an element is
// selected. Leaving early keeps the built editor and the draft, and both serve again if the same
// element comes back.
void NodeEditPanel::refresh()
{
    if (model_.batchMode()) {
        showing_ = Showing::batchNotice;
        stack_->setCurrentWidget(batchNoticePage());
        return;
    }
    const SVGSourceNode* node = model_.selectedNodeInTree();
    if (!node) {
        showing_ = Showing::nothingSelected;
        stack_->setCurrentWidget(empty_);
        return;
    }
    showing_ = Showing::editor;
    const QString address = addressOf(*node);
    // The draft follows the selected address, and reloads an untouched draft whose markup
    // changed underneath it. While the markup of a large text is being read, a draft of
    // another element goes and this element's draft waits for it.
    const std::optional<QString> inner = model_.selectedInner();
    // The draft is settled before build and refreshValues run, because both copy its text into the
    // markup editor. In the other order a newly selected element would first show the text of the
    // previous one.
    if (!model_.selectedInnerPending())
        syncInnerDraft(draft_, address, inner);
    else if (draft_.key != address)
        draft_ = InnerDraft{};
    // The widgets are kept while the address stays the same, so a write caused by typing does not
    // destroy the field being typed in. A change of name or occurrence builds them anew, which
    // also gives the geometry rows that suit the element.
    if (!editor_ || address != builtFor_)
        build(*node);
    refreshValues(*node);
    stack_->setCurrentWidget(editorPage());
}

// The way in for buttons, sliders and segments. It ends the current run of typing first, so that
// keystrokes after this write get a new merge key and are not joined with those before it.
void NodeEditPanel::write(const QString& attribute, const std::optional<QString>& value)
{
    endFieldEdit();
    writePlaced(attribute, value);
}

// A row's property goes where it takes effect: into the selected element's style attribute
// when that declares it, else into the attribute.
void NodeEditPanel::writePlaced(const QString& attribute, const std::optional<QString>& value)
{
    // Works on a copy of the node, so the values read from it stay usable whatever the model does
    // during the write.
    const std::optional<SVGSourceNode> node = model_.treeSelectedNode();
    const std::optional<QString> style = node ? attributeOf(*node, QStringLiteral("style")) : std::nullopt;
    // Properties that are not style properties go straight to the attribute, whatever the style
    // attribute or the sheets say.
    const bool styled = NodeEditorLogic::styleProperty(attribute);
    // A sheet's rule beats the attribute: a new value goes into the style attribute, which
    // beats the rule.
    if (styled && value && node && !(style && NodeEditorLogic::styleValue(*style, attribute)) &&
        sheetValueOf(documentSheets(), *node, attribute)) {
        model_.setSelectedAttribute(QStringLiteral("style"),
                                    NodeEditorLogic::styleWithDeclaration(style.value_or(QString()), attribute, *value));
        return;
    }
    // Reached for removals too: without a declaration in the style attribute, the attribute itself
    // is removed. If a sheet gives the property a value, the row then shows that value.
    if (!style || !styled || !NodeEditorLogic::styleValue(*style, attribute)) {
        model_.setSelectedAttribute(attribute, value);
        return;
    }
    // The declaration in the style attribute is the one in effect, so it is the one changed.
    // Removing the only declaration, as in "fill:red", leaves blank text, and then the whole style
    // attribute goes instead of staying behind empty.
    const QString rewritten = NodeEditorLogic::styleWithValue(*style, attribute, value);
    model_.setSelectedAttribute(QStringLiteral("style"),
                                rewritten.trimmed().isEmpty() ? std::nullopt : std::optional(rewritten));
}

void NodeEditPanel::writeFromField(QLineEdit* field, const QString& attribute, const std::optional<QString>& value)
{
    // A run of typing in one field shares one merge key, so that it can be undone together. The
    // run lasts until endFieldEdit is called or another field writes.
    if (editingField_ != field) {
        editingField_ = field;
        editKey_ = UndoCoordinator::newMergeKey();
    }
    UndoCoordinator& undo = model_.undoCoordinator();
    undo.setMergeKey(editKey_);
    writePlaced(attribute, value);
    // The key is taken back right after the write, so that changes made elsewhere do not join this
    // run of typing.
    undo.setMergeKey(std::nullopt);
}

void NodeEditPanel::endFieldEdit()
{
    // Forgetting the field is enough: its next write no longer matches and draws a new merge key.
    editingField_ = nullptr;
}

// Every line edit of the panel needs this once: the filter sends undo and redo to the document,
// and the end of editing closes the run of typing.
void NodeEditPanel::watchField(QLineEdit* field)
{
    field->installEventFilter(this);
    connect(field, &QLineEdit::editingFinished, this, [this, field] {
        endFieldEdit();
        // A paint left unfinished goes back to what the document holds.
        if (field->property("invalid").toBool()) {
            // The mark goes first. Editing also finishes on Return, when the field still has
            // focus, and showValue would leave a focused field alone as long as it is marked
            // invalid.
            markInvalid(field, false);
            if (const SVGSourceNode* node = model_.selectedNodeInTree())
                refreshValues(*node);
        }
    });
}

// Catches undo and redo in the watched fields and passes everything else on. The key arrives
// twice: first as a shortcut override, which is claimed here, then as the key press that does the
// work.
bool NodeEditPanel::eventFilter(QObject* watched, QEvent* event)
{
    auto* field = qobject_cast<QLineEdit*>(watched);
    if (!field || (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress))
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const bool undo = key->matches(QKeySequence::Undo);
    const bool redo = key->matches(QKeySequence::Redo);
    if (!undo && !redo)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::ShortcutOverride) {
        // The key comes to the field (not a window shortcut), and is handled below.
        event->accept();
        return true;
    }
    // The field's own history would write its earlier texts as new steps; the document's
    // history is what the user means.
    endFieldEdit();
    // Cleared before the model changes, because the refresh that follows would otherwise skip this
    // field as still being typed.
    markInvalid(field, false);
    if (undo)
        model_.undo();
    else
        model_.redo();
    // The field shows the document's value again, whatever was typed into it.
    if (const SVGSourceNode* node = model_.selectedNodeInTree()) {
        // refreshValues does not touch a viewBox field that has focus, so such a field is set here
        // from its own slot of the attribute. Any other field is emptied first, so that showValue
        // cannot take the typed text for the document's value and keep it.
        const auto slot = std::find(std::begin(viewBox_), std::end(viewBox_), field);
        if (slot != std::end(viewBox_))
            field->setText(viewBoxSlots(attributeOf(*node, QStringLiteral("viewBox")).value_or(QString()))
                               [std::size_t(slot - std::begin(viewBox_))]);
        else
            field->setText(QString());
        refreshValues(*node);
    }
    return true;
}

// Removes one layer at a time through writePlaced. With style="fill:red" and fill="blue", the
// first click takes the declaration out of the style attribute and the row then shows blue,
// provided no sheet sets fill; the second click removes the attribute.
QToolButton* NodeEditPanel::makeRemoveButton(const QString& attribute, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    drawWithPalette(button, [button] {
        button->setIcon(panelIcon(QStringLiteral("xmark.circle"), secondaryTextColor(button->palette()), 12));
    });
    button->setToolTip(QStringLiteral("Remove ") + attribute);
    connect(button, &QToolButton::clicked, this, [this, attribute] { write(attribute, std::nullopt); });
    return button;
}

QWidget* NodeEditPanel::colorRow(const AttributeRow& spec, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(caption(spec.caption, row));
    auto* line = new QHBoxLayout;
    line->setSpacing(6);
    auto* well = new WellButton(row);
    well->setAccessibleName(spec.caption);
    auto* field = new QLineEdit(row);
    field->setPlaceholderText(spec.placeholder);
    field->setFont(monospace(11));
    auto* remove = makeRemoveButton(spec.attribute, row);
    line->addWidget(well);
    line->addWidget(field, 1);
    line->addWidget(remove);
    column->addLayout(line);
    const QString attribute = spec.attribute;
    connect(well, &QToolButton::clicked, this, [this, well, attribute] {
        // Without a parsed colour the chooser starts from white; that start value is written only
        // if the user picks it.
        const auto picked = chooser_(well->color.value_or(QColor(Qt::white)), this);
        if (picked)
            write(attribute, hexString(*picked));
    });
    // textEdited fires for the user's typing but not for setText, so refreshValues can fill the
    // field without causing a write.
    connect(field, &QLineEdit::textEdited, this, [this, field, attribute](const QString& text) {
        // A paint still being typed ("#", "#ff880") would turn the shape black: written
        // only once it is a paint.
        const bool writable = paintWritable(text);
        markInvalid(field, !writable);
        if (writable)
            writeFromField(field, attribute, writtenValue(text));
    });
    watchField(field);
    // The row is registered so that refreshValues and the lookup methods find its widgets by
    // attribute. Members a kind does not use are null, so code reading a row has to look at its
    // kind or test the pointer.
    rows_.push_back(ValueRow{attribute, ValueRow::Kind::color, field, well, nullptr, nullptr, remove});
    return row;
}

QWidget* NodeEditPanel::textRow(const QString& captionText, const QString& attribute, const QString& placeholder,
                                QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(caption(captionText, row));
    auto* line = new QHBoxLayout;
    line->setSpacing(6);
    auto* field = new QLineEdit(row);
    field->setPlaceholderText(placeholder);
    field->setFont(monospace(11));
    auto* remove = makeRemoveButton(attribute, row);
    line->addWidget(field, 1);
    line->addWidget(remove);
    column->addLayout(line);
    connect(field, &QLineEdit::textEdited, this,
            [this, field, attribute](const QString& text) { writeFromField(field, attribute, writtenValue(text)); });
    watchField(field);
    rows_.push_back(ValueRow{attribute, ValueRow::Kind::text, field, nullptr, nullptr, nullptr, remove});
    return row;
}

// The slider writes through write, not writeFromField, so its changes carry no merge key from this
// panel.
QWidget* NodeEditPanel::opacityRow(const AttributeRow& spec, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* line = new QHBoxLayout;
    line->addWidget(caption(spec.caption, row));
    line->addStretch(1);
    auto* value = secondaryLabel(QString(), 10, row);
    value->setFont(monospace(10));
    auto* remove = makeRemoveButton(spec.attribute, row);
    line->addWidget(value);
    line->addWidget(remove);
    column->addLayout(line);
    auto* slider = new QSlider(Qt::Horizontal, row);
    slider->setRange(0, kSliderSteps);
    column->addWidget(slider);
    const QString attribute = spec.attribute;
    // Only the user's moves write; showing a value does not.
    connect(slider, &QSlider::valueChanged, this, [this, attribute](int position) {
        write(attribute, opacityWrite(double(position) / kSliderSteps));
    });
    rows_.push_back(ValueRow{attribute, ValueRow::Kind::opacity, nullptr, nullptr, slider, value, remove});
    return row;
}

QWidget* NodeEditPanel::visibilityRow(QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(caption(QStringLiteral("Visibility"), row));
    auto* line = new QHBoxLayout;
    line->setSpacing(0);
    for (int i = 0; i < 3; ++i) {
        segments_[i] = new QPushButton(visibilitySegments()[std::size_t(i)].caption, row);
        segments_[i]->setCheckable(true);
        segments_[i]->setFont(sized(11));
        // The chosen segment takes the accent: the style's pressed grey is barely darker
        // than the others.
        const auto tint = [button = segments_[i]] {
            QPalette tinted;
            if (button->isChecked()) {
                const QPalette inherited = inheritedPalette(button);
                for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
                    tinted.setColor(group, QPalette::Button, inherited.color(group, QPalette::Highlight));
                    tinted.setColor(group, QPalette::ButtonText, inherited.color(group, QPalette::HighlightedText));
                }
            }
            button->setPalette(tinted);
        };
        drawWithPalette(segments_[i], tint);
        // toggled also fires when refreshValues checks a segment, so the tint follows changes from
        // the document. The write below hangs on clicked, which setChecked does not emit, so
        // showing a value writes nothing.
        connect(segments_[i], &QPushButton::toggled, segments_[i], tint);
        line->addWidget(segments_[i]);
        connect(segments_[i], &QPushButton::clicked, this, [this, i] {
            write(QStringLiteral("visibility"), segmentWrite(i));
            // The model's value decides which segment shows, also when the write changed nothing.
            if (const SVGSourceNode* node = model_.selectedNodeInTree())
                refreshValues(*node);
        });
    }
    column->addLayout(line);
    return row;
}

// The four fields edit parts of one attribute and are not entered in rows_. refreshValues fills
// them in a block of its own, and field("viewBox") finds nothing.
QWidget* NodeEditPanel::viewBoxRow(QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* top = new QHBoxLayout;
    top->addWidget(caption(QStringLiteral("viewBox"), row));
    top->addStretch(1);
    viewBoxRemove_ = makeRemoveButton(QStringLiteral("viewBox"), row);
    top->addWidget(viewBoxRemove_);
    column->addLayout(top);
    auto* fields = new QHBoxLayout;
    fields->setSpacing(4);
    static const char* placeholders[4] = {"min-x", "min-y", "width", "height"};
    for (int i = 0; i < 4; ++i) {
        viewBox_[i] = new QLineEdit(row);
        viewBox_[i]->setPlaceholderText(QString::fromLatin1(placeholders[i]));
        viewBox_[i]->setFixedWidth(56);
        viewBox_[i]->setFont(monospace(11));
        fields->addWidget(viewBox_[i]);
        connect(viewBox_[i], &QLineEdit::textEdited, this, [this, i](const QString& text) {
            const SVGSourceNode* node = model_.selectedNodeInTree();
            if (!node)
                return;
            const auto pieces = viewBoxSlots(attributeOf(*node, QStringLiteral("viewBox")).value_or(QString()));
            // The outcome has three cases: remove the attribute, write the joined text, or leave
            // the document as it is while the input is incomplete. Writes go through
            // writeFromField with this field, so moving to another of the four starts a new undo
            // step.
            const ViewBoxWrite outcome = viewBoxWrite(pieces, i, text);
            // A field left empty or holding no number writes nothing until all four are numbers.
            if (outcome.kind == ViewBoxWrite::Kind::remove)
                writeFromField(viewBox_[i], QStringLiteral("viewBox"), std::nullopt);
            else if (outcome.kind == ViewBoxWrite::Kind::write)
                writeFromField(viewBox_[i], QStringLiteral("viewBox"), outcome.text);
        });
        watchField(viewBox_[i]);
    }
    fields->addStretch(1);
    column->addLayout(fields);
    fit_ = new QPushButton(row);
    fit_->setFlat(true);
    fit_->setFont(sized(10));
    fit_->setStyleSheet(QStringLiteral("QPushButton { text-align: left; border: none; padding: 0; }"));
    connect(fit_, &QPushButton::clicked, this, [this] {
        // The size is read again at the click, since it may have changed or gone since the label
        // was made.
        if (const auto& size = model_.intrinsicSize())
            write(QStringLiteral("viewBox"), fitValue(*size));
    });
    column->addWidget(fit_, 0, Qt::AlignLeft);
    return row;
}

QWidget* NodeEditPanel::innerSection(QWidget* parent)
{
    auto* section = new QWidget(parent);
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* top = new QHBoxLayout;
    top->addWidget(caption(QStringLiteral("Inner Content"), section));
    top->addStretch(1);
    reload_ = new QPushButton(QStringLiteral("Reload"), section);
    reload_->setFlat(true);
    reload_->setFont(sized(10));
    reload_->setToolTip(QStringLiteral("The element's markup changed since this draft was loaded"));
    apply_ = new QPushButton(QStringLiteral("Apply"), section);
    apply_->setFlat(true);
    apply_->setFont(sized(10));
    top->addWidget(reload_);
    top->addWidget(apply_);
    column->addLayout(top);
    inner_ = new QPlainTextEdit(section);
    inner_->setFont(monospace(11));
    inner_->setMinimumHeight(80);
    inner_->setMaximumHeight(200);
    inner_->setStyleSheet(QStringLiteral("QPlainTextEdit { border: 1px solid rgba(128,128,128,0.3); border-radius: 4px; }"));
    column->addWidget(inner_);
    selfClosing_ = secondaryLabel(QStringLiteral("Self-closing element \u2014 no inner content"), 10, section);
    column->addWidget(selfClosing_);
    // The draft is the master copy and the editor only its view, so each change is copied into the
    // draft at once. This also runs for text set by code unless signals are blocked, and then the
    // draft gets the text it already had.
    connect(inner_, &QPlainTextEdit::textChanged, this, [this] {
        draft_.text = inner_->toPlainText();
        const auto inner = model_.selectedInner();
        reload_->setVisible(!model_.selectedInnerPending() && draftStale(draft_, inner));
    });
    connect(apply_, &QPushButton::clicked, this, &NodeEditPanel::applyInner);
    connect(reload_, &QPushButton::clicked, this, [this] {
        const auto inner = model_.selectedInner();
        // The base is set before the text goes into the editor, because setPlainText runs the
        // handler above, which compares the base with the current markup and hides this button
        // once they agree.
        draft_.base = inner;
        draft_.text = inner.value_or(QString());
        inner_->setPlainText(draft_.text);
    });
    return section;
}

void NodeEditPanel::applyInner()
{
    // None means the element has no inner content, and pending means its markup is still being
    // read. In both cases there is nothing to compare the draft with, so nothing is applied.
    const auto inner = model_.selectedInner();
    if (!inner || model_.selectedInnerPending())
        return;
    // A draft loaded from older markup must not overwrite what changed since.
    if (draftStale(draft_, inner)) {
        model_.setToast(QStringLiteral("The element changed since this draft was loaded: Reload it first"));
        return;
    }
    const QString text = draft_.text;
    // The new markup becomes the base before the model is told, because the refresh set off by the
    // write would otherwise find the draft stale against the user's own change. The text is a
    // copy, since that refresh may also change the draft.
    draft_.base = text;
    model_.setSelectedInner(text);
}

// Makes the whole editor for one element. It leaves the values blank apart from the markup draft,
// so refreshValues has to follow, as it does in refresh.
void NodeEditPanel::build(const SVGSourceNode& node)
{
    endFieldEdit();
    delete editor_;
    // The rows point into the editor just deleted, so they go before anything can look one up. The
    // methods called below fill the list again.
    rows_.clear();
    builtFor_ = addressOf(node);
    editor_ = new QWidget;
    editor_->setObjectName(QStringLiteral("NodeEditorContent"));
    editor_->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(editor_);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(12);

    auto* headerLine = new QHBoxLayout;
    header_ = new QLabel(editor_);
    header_->setFont(monospace(13, QFont::DemiBold));
    occurrence_ = secondaryLabel(QString(), 10, editor_);
    headerLine->addWidget(header_);
    headerLine->addStretch(1);
    headerLine->addWidget(occurrence_);
    column->addLayout(headerLine);
    column->addWidget(divider(editor_));
    for (const AttributeRow& spec : colorRows())
        column->addWidget(colorRow(spec, editor_));
    column->addWidget(divider(editor_));
    for (const AttributeRow& spec : opacityRows())
        column->addWidget(opacityRow(spec, editor_));
    column->addWidget(textRow(QStringLiteral("Stroke width"), QStringLiteral("stroke-width"), QStringLiteral("1"), editor_));
    column->addWidget(visibilityRow(editor_));
    column->addWidget(textRow(QStringLiteral("Transform"), QStringLiteral("transform"),
                              QStringLiteral("translate(0,0) rotate(0)"), editor_));

    // These pointers died with the old editor, and an element without a viewBox gets no new ones.
    // refreshValues tests the first field for null to know whether there is a viewBox row, and
    // eventFilter searches all four.
    geometry_ = nullptr;
    for (int i = 0; i < 4; ++i)
        viewBox_[i] = nullptr;
    fit_ = nullptr;
    const QStringList geometry = geometryAttributes(QString::fromStdString(node.name()));
    // An element with no geometry attributes gets neither the section nor its divider.
    if (!geometry.isEmpty()) {
        column->addWidget(divider(editor_));
        geometry_ = new QWidget(editor_);
        auto* section = new QVBoxLayout(geometry_);
        section->setContentsMargins(0, 0, 0, 0);
        section->setSpacing(8);
        auto* title = secondaryLabel(QStringLiteral("Geometry"), 11, geometry_);
        title->setFont(sized(11, QFont::DemiBold));
        section->addWidget(title);
        for (const QString& attribute : geometry) {
            if (attribute == QLatin1String("viewBox"))
                section->addWidget(viewBoxRow(geometry_));
            else
                section->addWidget(textRow(attribute, attribute, geometryPlaceholder(attribute), geometry_));
        }
        column->addWidget(geometry_);
    }
    column->addWidget(divider(editor_));
    column->addWidget(innerSection(editor_));
    column->addWidget(divider(editor_));
    removeElement_ = new QPushButton(panelIcon(QStringLiteral("trash"), Qt::white, 12), QStringLiteral("Remove Element"),
                                     editor_);
    removeElement_->setStyleSheet(QStringLiteral("QPushButton { background: #d93a30; color: white; border-radius: 6px; "
                                                 "padding: 5px; } QPushButton:hover { background: #e5483e; }"));
    connect(removeElement_, &QPushButton::clicked, this, [this] { model_.removeSelected(); });
    column->addWidget(removeElement_);
    column->addStretch(1);
    // The content goes in after its layout is complete, as a scroll area needs in order to size
    // and show it. The scroll area owns it from here on.
    editorPage()->setWidget(editor_);
    editor_ = scroll_->widget();
    // The draft is shown as loaded for this element (refreshValues leaves huge markup out).
    if (draft_.text.size() <= kMaxInnerEditLength)
        inner_->setPlainText(draft_.text);
}

// What a row shows: the style attribute's declaration of its property when there is one (it
// takes effect over the rest), else what a style sheet's rule gives the element (it takes
// effect over the attribute), else the attribute.
std::optional<QString> NodeEditPanel::shownValue(const SVGSourceNode& node, const QString& name)
{
    // Only style properties are looked up in the style attribute and the sheets. The order has to
    // match the one writePlaced uses, or a row would show one value and change another.
    if (NodeEditorLogic::styleProperty(name)) {
        if (const auto style = attributeOf(node, QStringLiteral("style")))
            if (auto declared = NodeEditorLogic::styleValue(*style, name))
                return declared;
        if (auto sheet = sheetValueOf(documentSheets(), node, name))
            return sheet;
    }
    return attributeOf(node, name);
}

// Parses the sheets once per document text and keeps them, since a refresh asks for them row after
// row. The returned reference is to the panel's own list, which changes when the document does.
const std::vector<std::string>& NodeEditPanel::documentSheets()
{
    const std::optional<QString>& text = model_.loadedSVG();
    if (!text) {
        sheetsText_.clear();
        sheets_.clear();
    } else if (*text != sheetsText_) {
        sheetsText_ = *text;
        // Most documents have no sheet: only those with a style element (`<style`, or a prefixed
        // `<svg:style`) are read for one; the style attributes editors write everywhere are not.
        bool element = false;
        // The character before each match decides: "<style>" counts, while " style=" and
        // "</style>" do not. A match at position 0 has no character before it, so the loop stops
        // there just as it does at -1, when nothing is found.
        for (qsizetype at = text->indexOf(QLatin1String("style")); at > 0 && !element;
             at = text->indexOf(QLatin1String("style"), at + 1))
            element = text->at(at - 1) == QLatin1Char('<') || text->at(at - 1) == QLatin1Char(':');
        sheets_ = element ? SheetCascade::sheetsOf(text->toStdString()) : std::vector<std::string>{};
    }
    return sheets_;
}

// Brings the widgets in line with the node without writing to the document. It needs the widgets
// made by build for this same element, and a draft that refresh has already settled.
void NodeEditPanel::refreshValues(const SVGSourceNode& node)
{
    header_->setText(QString::fromStdString(node.displayLabel()));
    occurrence_->setText(occurrenceText(node.occurrence));
    for (const ValueRow& row : rows_) {
        const std::optional<QString> value = shownValue(node, row.attribute);
        switch (row.kind) {
        case ValueRow::Kind::color:
            // A missing value leaves the well without a colour, and it then draws the checker.
            static_cast<WellButton*>(row.well)->color = value ? parseColor(*value) : std::nullopt;
            row.well->update();
            showValue(row.field, value.value_or(QString()));
            break;
        case ValueRow::Kind::text:
            showValue(row.field, value.value_or(QString()));
            break;
        case ValueRow::Kind::opacity: {
            const double opacity = opacityValue(value);
            row.label->setText(NodeEditorLogic::opacityLabel(opacity));
            // Setting the slider would otherwise write the rounded position back: an opacity of
            // 0.2567 lands on step 257, and the document would be changed to 0.257 merely by being
            // shown.
            const QSignalBlocker block(row.slider);
            // While the user drags, the handle is left under the pointer and only the label
            // follows the document. Values outside 0 to 1 put the handle at the nearer end.
            if (!row.slider->isSliderDown())
                row.slider->setValue(int(std::lround(std::clamp(opacity, 0.0, 1.0) * kSliderSteps)));
            break;
        }
        }
    }
    // A value that matches no segment leaves all three unchecked. The visibility shown comes from
    // the style attribute, a sheet or the attribute, in that order, as for the rows.
    const auto segment = selectedSegment(shownValue(node, QStringLiteral("visibility")));
    for (int i = 0; i < 3; ++i)
        segments_[i]->setChecked(segment && *segment == i);

    if (viewBox_[0]) {
        const auto pieces = viewBoxSlots(attributeOf(node, QStringLiteral("viewBox")).value_or(QString()));
        for (int i = 0; i < 4; ++i) {
            // The field being typed in keeps its text until all four are numbers again.
            if (!viewBox_[i]->hasFocus())
                viewBox_[i]->setText(pieces[std::size_t(i)]);
        }
        const auto& size = model_.intrinsicSize();
        // The button shows only when a fit is on offer for this element and size, and its label is
        // made only then, because it reads the size.
        const bool fit = fitAvailable(QString::fromStdString(node.name()), size);
        fit_->setVisible(fit);
        if (fit)
            fit_->setText(fitLabel(*size));
    }

    const std::optional<QString> inner = model_.selectedInner();
    if (model_.selectedInnerPending()) {
        // The element shown before keeps its section as it was (its draft, or what it said)
        // and Apply waits for the markup; a newly selected element says it is being read.
        apply_->setEnabled(false);
        reload_->setVisible(false);
        // Matching keys mean the draft belongs to this element, so the text stays on screen and
        // can still be typed in. For a newly selected element refresh has already emptied the
        // draft, and the keys differ.
        if (draft_.key == addressOf(node))
            return;
        inner_->setVisible(false);
        apply_->setVisible(false);
        selfClosing_->setVisible(true);
        selfClosing_->setText(QStringLiteral("Reading inner content\u2026"));
        return;
    }
    apply_->setEnabled(true);
    // The limit counts QString characters and is itself allowed: 524288 are still editable, 524289
    // are not. Such an element shows the notice in place of the editor.
    const bool tooLarge = inner && inner->size() > kMaxInnerEditLength;
    const bool editable = inner && !tooLarge;
    inner_->setVisible(editable);
    apply_->setVisible(editable);
    selfClosing_->setVisible(!editable);
    selfClosing_->setText(tooLarge ? QStringLiteral("Inner content too large to edit here (%1 characters) \u2014 use the "
                                                    "source editor")
                                         .arg(inner->size())
                                   : QStringLiteral("Self-closing element \u2014 no inner content"));
    selfClosing_->setWordWrap(true);
    if (!editable) {
        reload_->setVisible(false);
        return;
    }
    // The text is set only when it differs, since setPlainText moves the cursor to the start and
    // clears the editor's undo history. Signals are blocked because the draft already holds this
    // text.
    if (inner_->toPlainText() != draft_.text) {
        const QSignalBlocker block(inner_);
        inner_->setPlainText(draft_.text);
    }
    reload_->setVisible(draftStale(draft_, inner));
}

// Gives null for an attribute without a row and also for an opacity row, which has no line edit.
// The pointer is good only until the next build.
QLineEdit* NodeEditPanel::field(const QString& attribute) const
{
    for (const ValueRow& row : rows_)
        if (row.attribute == attribute)
            return row.field;
    return nullptr;
}

QToolButton* NodeEditPanel::removeButton(const QString& attribute) const
{
    if (attribute == QLatin1String("viewBox"))
        return viewBoxRemove_;
    for (const ValueRow& row : rows_)
        if (row.attribute == attribute)
            return row.remove;
    return nullptr;
}

// Null unless the attribute has a colour row; text and opacity rows are found too but hold no
// well.
QToolButton* NodeEditPanel::colorWell(const QString& attribute) const
{
    for (const ValueRow& row : rows_)
        if (row.attribute == attribute)
            return row.well;
    return nullptr;
}

QSlider* NodeEditPanel::opacitySlider(const QString& attribute) const
{
    for (const ValueRow& row : rows_)
        if (row.attribute == attribute)
            return row.slider;
    return nullptr;
}

QLabel* NodeEditPanel::opacityLabel(const QString& attribute) const
{
    for (const ValueRow& row : rows_)
        if (row.attribute == attribute)
            return row.label;
    return nullptr;
}

// The index runs from 0 to 2 in the order of visibilitySegments(), and the buttons exist only once
// an element has been shown.
QPushButton* NodeEditPanel::visibilitySegment(int index) const
{
    return segments_[index];
}

// The index runs from 0 to 3: min-x, min-y, width, height. The result is null while the editor was
// built for an element without a viewBox row.
QLineEdit* NodeEditPanel::viewBoxField(int index) const
{
    return viewBox_[index];
}

} // namespace norv
