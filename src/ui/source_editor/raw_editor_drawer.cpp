#include "ui/source_editor/raw_editor_drawer.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QHideEvent>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "model/app_model.h"
#include "model/task_scheduler.h"
#include "ui/main/glass.h"
#include "ui/main/symbols.h"
#include "ui/source_editor/source_editor.h"

namespace norv {

QString rawEditorOriginName(const std::optional<QUrl>& sourceURL, const std::optional<QUrl>& batchFileURL)
{
    // In a batch the document's URL is the folder; the text shown is one file of it.
    const std::optional<QUrl>& file = batchFileURL ? batchFileURL : sourceURL;
    if (file) {
        const QString name = QFileInfo(file->isLocalFile() ? file->toLocalFile() : file->path()).fileName();
        if (!name.isEmpty())
            return name;
    }
    return QStringLiteral("untitled.svg");
}

RawEditorDrawer::RawEditorDrawer(AppModel& model, std::shared_ptr<TaskScheduler> scheduler, QWidget* parent)
    : GlassPanel(Shape::roundedRect, Material::regular, parent), model_(model),
      scheduler_(scheduler ? std::move(scheduler) : std::make_shared<QtTaskScheduler>())
{
    setObjectName(QStringLiteral("RawEditorDrawer"));
    setCornerRadius(10);
    setStrokeOpacity(0.06);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(10, 6, 10, 6);
    auto* title = new QLabel(QStringLiteral("Raw SVG"), this);
    QFont titleFont = title->font();
    titleFont.setPixelSize(11);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    header->addWidget(title);
    header->addStretch(1);
    apply_ = new QPushButton(QStringLiteral("Apply"), this);
    apply_->setObjectName(QStringLiteral("ApplyButton"));
    apply_->setToolTip(QStringLiteral("Apply (Ctrl+Return)"));
    connect(apply_, &QPushButton::clicked, this, &RawEditorDrawer::applyNow);
    header->addWidget(apply_);
    close_ = new QToolButton(this);
    close_->setObjectName(QStringLiteral("CloseButton"));
    close_->setAutoRaise(true);
    drawWithPalette(close_, [button = close_] {
        button->setIcon(symbolIcon(QStringLiteral("xmark"), button->palette().color(QPalette::Active, QPalette::ButtonText),
                                   tertiaryTextColor(button->palette()), 14));
    });
    close_->setToolTip(QStringLiteral("Close"));
    connect(close_, &QToolButton::clicked, this, [this] { model_.setEditorOpen(false); });
    header->addWidget(close_);
    column->addLayout(header);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: rgba(128,128,128,0.25); border: none;"));
    column->addWidget(divider);

    editor_ = new SourceEditor(this);
    // The text sits straight on the drawer's glass.
    editor_->viewport()->setAutoFillBackground(false);
    editor_->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    column->addWidget(editor_, 1);
    connect(editor_, &SourceEditor::edited, this, &RawEditorDrawer::scheduleApply);

    // Ctrl+Return applies from the editor; a shortcut of its own would collide with other
    // panels' Apply buttons.
    connect(editor_, &SourceEditor::applyRequested, this, &RawEditorDrawer::applyNow);
    connect(&model_, &AppModel::loadedSVGChanged, this, &RawEditorDrawer::followDocument);
}

RawEditorDrawer::~RawEditorDrawer()
{
    if (debounce_)
        debounce_->cancel();
}

bool RawEditorDrawer::reingestPending() const
{
    return debounce_ != nullptr;
}

void RawEditorDrawer::scheduleApply()
{
    if (debounce_)
        debounce_->cancel();
    debounce_ = scheduler_->schedule(kReingestDelay, [this] {
        debounce_.reset();
        applyNow();
    });
}

void RawEditorDrawer::applyNow()
{
    // Nothing to apply while a large text is still going in (the editor is read-only then).
    if (!holdsText_ || editor_->isLoading())
        return;
    const QString draft = editor_->toPlainText();
    const std::optional<QString> before = model_.loadedSVG();
    if (before && *before == draft)
        return;
    std::optional<QUrl> batchFile;
    if (model_.batchMode() && model_.selectedBatchFileID()) {
        for (const BatchFile& file : model_.batchSession()) {
            if (file.id == *model_.selectedBatchFileID())
                batchFile = file.url;
        }
    }
    synced_ = draft;
    model_.ingest(draft, rawEditorOriginName(model_.sourceURL(), batchFile));
    // Typing in the editor is undone from the Edit menu like any other edit: one step per
    // re-ingest, so a pause in typing closes a step.
    if (before)
        model_.registerUndo(*before, draft, kUndoName);
}

void RawEditorDrawer::followDocument()
{
    if (!holdsText_)
        return;
    const QString text = model_.loadedSVG().value_or(QString());
    if (text == synced_)
        return;
    synced_ = text;
    editor_->setSourceText(text);
}

void RawEditorDrawer::showEvent(QShowEvent* event)
{
    GlassPanel::showEvent(event);
    if (holdsText_)
        return;
    holdsText_ = true;
    synced_ = model_.loadedSVG().value_or(QString());
    editor_->setSourceText(synced_);
}

void RawEditorDrawer::hideEvent(QHideEvent* event)
{
    GlassPanel::hideEvent(event);
    if (event->spontaneous())
        return; // the window was minimised, the drawer stays open
    // Closing applies what was typed, then lets the text go.
    if (debounce_) {
        debounce_->cancel();
        debounce_.reset();
        applyNow();
    }
    holdsText_ = false;
    synced_.clear();
    editor_->setSourceText(QString());
}

} // namespace norv
