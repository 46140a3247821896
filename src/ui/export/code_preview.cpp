/*
 * Shows the state's shared preview either as a list of files with their status or as the text of
 * one file. Changes of the state do not redraw at once: scheduleRebuild() gathers them into one
 * rebuild() on the next event loop turn, or marks a hidden view stale until showEvent(). rebuild()
 * picks the page, asks the state for a fresh preview if needed and fills the widgets from the
 * latest one it has; the arrival of a new preview takes the same path again.
 */
#include "ui/export/code_preview.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/inspector/panel_symbols.h"
#include "ui/main/elided_label.h"
#include "ui/main/glass.h"

namespace norv {

namespace {

using CodePreviewLogic::RowStatus;

const QColor kGreen(48, 209, 88);
const QColor kOrange(255, 159, 10);
const QColor kRed(255, 69, 58);

QFont monospaced(int pixels)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(pixels);
    return font;
}

// A small ringed (or filled) circle with a sign in it: the row and badge marks.
QIcon statusIcon(RowStatus status, const QColor& colour, bool filled, int size)
{
    // Drawn at twice the logical size for sharpness on dense screens: a size of 9 gives an 18 by
    // 18 pixmap, while the painter still works in 9 by 9 units.
    const qreal ratio = 2;
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The inset keeps the whole stroke inside the pixmap. At size 10 the ring runs from 0.75 to
    // 9.25, and half the 1.2 pen reaches out to 0.15 and 9.85.
    const QRectF ring(0.75, 0.75, size - 1.5, size - 1.5);
    painter.setPen(QPen(colour, 1.2));
    painter.setBrush(filled ? QBrush(colour) : Qt::NoBrush);
    // A file without a comparison gets a page outline instead of a ring, so this case returns
    // before the ellipse is drawn.
    if (status == RowStatus::plain) {
        // A page with a folded corner.
        const qreal w = size * 0.62, h = size * 0.82, x = (size - w) / 2, y = (size - h) / 2;
        QPainterPath page;
        page.moveTo(x, y);
        page.lineTo(x + w * 0.65, y);
        page.lineTo(x + w, y + h * 0.28);
        page.lineTo(x + w, y + h);
        page.lineTo(x, y + h);
        page.closeSubpath();
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(page);
        return QIcon(pixmap);
    }
    painter.drawEllipse(ring);
    // On a filled circle the sign must differ from the fill, so it is drawn in near-black; on a
    // bare ring it shares the ring's colour.
    painter.setPen(QPen(filled ? QColor(0, 0, 0, 200) : colour, 1.2, Qt::SolidLine, Qt::RoundCap));
    // Centre and half length of the sign: at size 10 a plus spans 2.6 to 7.4 on both axes.
    const qreal c = size / 2.0, r = size * 0.24;
    switch (status) {
    case RowStatus::added:
        painter.drawLine(QPointF(c - r, c), QPointF(c + r, c));
        painter.drawLine(QPointF(c, c - r), QPointF(c, c + r));
        break;
    case RowStatus::removed:
        painter.drawLine(QPointF(c - r, c), QPointF(c + r, c));
        break;
    case RowStatus::unchanged:
        painter.drawLine(QPointF(c - r, c - r * 0.45), QPointF(c + r, c - r * 0.45));
        painter.drawLine(QPointF(c - r, c + r * 0.45), QPointF(c + r, c + r * 0.45));
        break;
    case RowStatus::changed:
        painter.drawLine(QPointF(c - r, c + r), QPointF(c + r, c - r));
        break;
    case RowStatus::plain:
        break;
    }
    return QIcon(pixmap);
}

// Unchanged and plain rows fall to the default and take the palette's secondary text colour, so
// they alone depend on the appearance; the other three are fixed colours.
QColor statusColour(RowStatus status, const QPalette& palette)
{
    switch (status) {
    case RowStatus::added:
        return kGreen;
    case RowStatus::changed:
        return kOrange;
    case RowStatus::removed:
        return kRed;
    default:
        return secondaryTextColor(palette);
    }
}

// The page's backdrop behind its content: black at the given opacity over a dark window, the
// text field colour over a light one (black there would make it mid-grey).
class Backdrop : public QWidget {
public:
    // Integer arithmetic turns the percentage into an alpha value: 20 becomes 51, and 25 becomes
    // 63 (63.75 cut off).
    Backdrop(int alphaPercent, QWidget* parent) : QWidget(parent), alpha_(alphaPercent * 255 / 100) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), isDarkPalette(palette()) ? QColor(0, 0, 0, alpha_) : palette().color(QPalette::Base));
    }

private:
    int alpha_;
};

} // namespace

// Builds all three pages up front, with the error, progress and warning lines above them, so that
// later rebuilds only fill and switch widgets. The state is held by reference and must outlive
// this widget.
CodePreview::CodePreview(CodeModeState& state, View view, QWidget* parent) : QWidget(parent), state_(state), view_(view)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    errorLine_ = new QLabel(this);
    errorLine_->setWordWrap(true);
    errorLine_->setContentsMargins(8, 4, 8, 4);
    QPalette errorPalette = errorLine_->palette();
    errorPalette.setColor(QPalette::WindowText, kRed);
    errorLine_->setPalette(errorPalette);
    errorLine_->hide();
    layout->addWidget(errorLine_);
    updating_ = secondaryLabel(QStringLiteral("Generating preview\u2026"), 10, this);
    updating_->setContentsMargins(8, 4, 8, 2);
    updating_->hide();
    layout->addWidget(updating_);
    // What the generated files leave out of the icon, named so nothing is lost unseen.
    warningLine_ = secondaryLabel(QString(), 11, this);
    warningLine_->setWordWrap(true);
    warningLine_->setContentsMargins(8, 4, 8, 4);
    warningLine_->hide();
    layout->addWidget(warningLine_);
    pages_ = new QStackedWidget(this);
    layout->addWidget(pages_);

    placeholderPage_ = new Backdrop(20, pages_);
    auto* placeholderLayout = new QVBoxLayout(placeholderPage_);
    placeholder_ = secondaryLabel(QString(), 11, placeholderPage_);
    placeholder_->setAlignment(Qt::AlignCenter);
    placeholderLayout->addWidget(placeholder_);
    pages_->addWidget(placeholderPage_);

    listPage_ = new Backdrop(25, pages_);
    auto* listLayout = new QVBoxLayout(listPage_);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(0);
    diffHeader_ = new QWidget(listPage_);
    auto* badgeRow = new QHBoxLayout(diffHeader_);
    badgeRow->setContentsMargins(8, 6, 8, 0);
    badgeRow->setSpacing(10);
    // The order here fixes what each entry of badges_ counts; the counts array in rebuild() must
    // list its sizes in the same order.
    const std::array<RowStatus, 4> badgeKinds{RowStatus::added, RowStatus::changed, RowStatus::removed,
                                              RowStatus::unchanged};
    for (std::size_t i = 0; i < badgeKinds.size(); ++i) {
        auto* badge = new QHBoxLayout;
        badge->setSpacing(3);
        auto* mark = new QLabel(diffHeader_);
        drawWithPalette(mark, [mark, kind = badgeKinds[i]] {
            mark->setPixmap(statusIcon(kind, statusColour(kind, mark->palette()), true, 10).pixmap(QSize(10, 10)));
        });
        auto* count = new QLabel(diffHeader_);
        count->setFont(monospaced(10));
        // The kind is captured by value because the function outlives this loop.
        setTextColor(count, [kind = badgeKinds[i]](const QPalette& inherited) { return statusColour(kind, inherited); });
        badges_[i] = count;
        badge->addWidget(mark);
        badge->addWidget(count);
        badgeRow->addLayout(badge);
    }
    badgeRow->addStretch();
    listLayout->addWidget(diffHeader_);
    list_ = new QListWidget(listPage_);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setAttribute(Qt::WA_TranslucentBackground);
    // The list's viewport paints a background of its own; it has to be off for the page's backdrop
    // to show through.
    list_->viewport()->setAutoFillBackground(false);
    list_->setStyleSheet(QStringLiteral("QListWidget { background: transparent; }"));
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setFocusPolicy(Qt::NoFocus);
    list_->setIconSize(QSize(9, 9));
    list_->setTextElideMode(Qt::ElideMiddle);
    list_->setSpacing(1);
    // Rows take their status colours when made; another appearance colours them again.
    drawWithPalette(list_, [this] {
        for (int row = 0; row < list_->count(); ++row) {
            QListWidgetItem* item = list_->item(row);
            // Only the "+ N more" row carries no status in its user data, which is how it is told
            // apart here. It has no icon, just a dimmed text colour to renew.
            if (!item->data(Qt::UserRole).isValid()) {
                item->setForeground(tertiaryTextColor(palette()));
                continue;
            }
            // Only the icon is redone: the text of a removed row has a fixed red, and the other
            // rows set no text colour of their own.
            const auto status = RowStatus(item->data(Qt::UserRole).toInt());
            item->setIcon(statusIcon(status, statusColour(status, palette()), false, 9));
        }
    });
    listLayout->addWidget(list_);
    pages_->addWidget(listPage_);

    codePage_ = new Backdrop(25, pages_);
    auto* codeLayout = new QVBoxLayout(codePage_);
    codeLayout->setContentsMargins(0, 0, 0, 0);
    codeLayout->setSpacing(0);
    auto* header = new QWidget(codePage_);
    // Without this the widget would not paint the translucent Window colour set below.
    header->setAutoFillBackground(true);
    QPalette headerPalette = header->palette();
    headerPalette.setColor(QPalette::Window, QColor(255, 255, 255, 10));
    header->setPalette(headerPalette);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(8, 4, 8, 4);
    headerRow->setSpacing(6);
    codePath_ = new ElidedLabel(header);
    codePath_->setFont(monospaced(11));
    codePath_->setColor(secondaryTextColor);
    lines_ = new QLabel(header);
    lines_->setFont(monospaced(11));
    setTextColor(lines_, tertiaryTextColor);
    copy_ = new QToolButton(header);
    copy_->setAutoRaise(true);
    drawWithPalette(copy_, [copy = copy_] {
        copy->setIcon(panelIcon(QStringLiteral("doc.on.clipboard"), secondaryTextColor(copy->palette()), 12));
    });
    copy_->setToolTip(QStringLiteral("Copy file contents to clipboard"));
    connect(copy_, &QToolButton::clicked, this, [this] {
        // shown_ is empty whenever no file is on the code page, so a click then copies nothing.
        if (!shown_ || *shown_ >= outputs_.size())
            return;
        const CodegenOutput& output = outputs_[*shown_];
        // Copied from the stored output rather than from the text widget, so the clipboard gets
        // the file's contents as generated.
        state_.model().codegen().services().setClipboardText(QString::fromStdString(output.contents));
        state_.model().setToast(QStringLiteral("Copied ") + QString::fromStdString(output.relativePath));
    });
    headerRow->addWidget(codePath_, 1);
    headerRow->addWidget(lines_);
    headerRow->addWidget(copy_);
    codeLayout->addWidget(header);
    auto* divider = new QFrame(codePage_);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: rgba(128,128,128,0.3);"));
    codeLayout->addWidget(divider);
    code_ = new QPlainTextEdit(codePage_);
    code_->setReadOnly(true);
    code_->setFont(monospaced(11));
    code_->setLineWrapMode(QPlainTextEdit::NoWrap);
    code_->setFrameShape(QFrame::NoFrame);
    code_->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    code_->document()->setDocumentMargin(8);
    codeLayout->addWidget(code_);
    pages_->addWidget(codePage_);

    connect(&state, &CodeModeState::previewInputsChanged, this, &CodePreview::scheduleRebuild);
    connect(&state, &CodeModeState::codePreviewModeChanged, this, &CodePreview::scheduleRebuild);
    // Shown as it arrives; a view that is hidden shows it when shown.
    connect(&state, &CodeModeState::previewChanged, this, &CodePreview::scheduleRebuild);
    // The first rebuild runs even though the widget is not visible yet, and may already request a
    // preview. When two views are built on one state, the second request is dropped while the
    // first is on its way for the same inputs.
    rebuild();
}

QWidget* CodePreview::currentPage() const { return pages_->currentWidget(); }

// A view fixed to files or code ignores the state's switch; only followState reads it.
bool CodePreview::showsCode() const
{
    return view_ == View::followState ? state_.codePreviewMode() : view_ == View::code;
}

void CodePreview::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only a change missed while hidden costs a rebuild; otherwise showing the view again keeps
    // its widgets, and with them the scroll position.
    if (stale_)
        rebuild();
}

void CodePreview::scheduleRebuild()
{
    // A hidden preview (the other view, another mode) waits until it is shown.
    if (!isVisible() && testAttribute(Qt::WA_WState_Created)) {
        // Returning here also means that a hidden view does not ask for a preview, so the
        // generator is not run on its behalf. A widget that was never created as a window does not
        // take this branch and is rebuilt on the timer.
        stale_ = true;
        return;
    }
    // Several changes in one turn share a single rebuild: a new preset, for example, can be
    // followed by new theme variants before the timer fires.
    if (scheduled_)
        return;
    scheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        // A direct rebuild() in the meantime clears the flag, and the timer then has nothing left
        // to do. Passing this widget as the timer's context cancels the call if the widget is
        // destroyed first.
        if (scheduled_)
            rebuild();
    });
}

void CodePreview::showPlaceholder(const QString& text)
{
    placeholder_->setText(text);
    pages_->setCurrentWidget(placeholderPage_);
}

// Runs from top to bottom through the cases that end early: a placeholder for missing input, then
// no preview so far, then the code page, and last the file list. Each early exit must leave
// outputs_ and shown_ consistent, since the copy button reads them later.
void CodePreview::rebuild()
{
    // Cleared first, so a change signalled while this runs can schedule another rebuild instead of
    // being swallowed.
    scheduled_ = false;
    stale_ = false;
    AppModel& model = state_.model();
    const auto preset = state_.selectedCodegenPreset();
    // Hidden before the early returns below, so that messages of an older preview do not stay
    // above a placeholder or an empty page.
    errorLine_->hide();
    warningLine_->hide();
    if (const auto text = CodePreviewLogic::placeholder(preset.has_value(), model.loadedSVG().has_value(),
                                                       model.batchMode())) {
        // Emptied so that the copy button cannot hand out a file of the former input.
        outputs_.clear();
        shown_.reset();
        updating_->hide();
        showPlaceholder(*text);
        return;
    }
    // The generator runs on the model's worker: until the preview of the current inputs is
    // in, the last one stays on show under a line that says a new one is on its way.
    state_.requestPreview();
    updating_->setVisible(!state_.previewCurrent());
    const std::optional<CodegenRun::Preview>& preview = state_.preview();
    if (!preview) {
        outputs_.clear();
        shown_.reset();
        list_->clear();
        diffHeader_->hide();
        // Before the first preview the code view shows a blank placeholder page, because the code
        // page would have no file to name; the file view shows its empty list.
        pages_->setCurrentWidget(showsCode() ? placeholderPage_ : listPage_);
        placeholder_->setText(QString());
        return;
    }
    // A copy of its own, which keeps the shown index valid for the copy button even after the
    // state has stored a newer preview.
    outputs_ = preview->files;
    QStringList errors;
    for (const auto& problem : preview->problems)
        errors << QString::fromStdString(problem);
    errorLine_->setText(errors.join(u'\n'));
    errorLine_->setVisible(!errors.isEmpty());
    QStringList warnings;
    for (const auto& warning : describeWarnings(preview->losses))
        warnings << QString::fromStdString(warning);
    warningLine_->setText(warnings.join(u'\n'));
    warningLine_->setVisible(!warnings.isEmpty());

    if (showsCode()) {
        // The index points into outputs_, so it has to be found again each time that list is
        // replaced.
        shown_ = CodePreviewLogic::snippetIndex(outputs_);
        if (!shown_) {
            showPlaceholder(QStringLiteral("No output files"));
            return;
        }
        const CodegenOutput& output = outputs_[*shown_];
        codePath_->setText(QString::fromStdString(output.relativePath));
        lines_->setText(QStringLiteral("%1 lines").arg(CodePreviewLogic::lineCount(output.contents)));
        code_->setPlainText(QString::fromStdString(output.contents));
        pages_->setCurrentWidget(codePage_);
        return;
    }

    // The list page has no single file to copy, so the index of an earlier code page is dropped.
    shown_.reset();
    const std::optional<CodegenEngine::DiffReport>& diff = preview->comparison;
    // Without a comparison there is nothing to count, and the badges are hidden rather than shown
    // as zeros.
    diffHeader_->setVisible(diff.has_value());
    if (diff) {
        // Same order as the badges built in the constructor: added, changed, removed, unchanged.
        const std::array<std::size_t, 4> counts{diff->added.size(), diff->changed.size(), diff->removed.size(),
                                                diff->unchanged.size()};
        for (std::size_t i = 0; i < badges_.size(); ++i)
            badges_[i]->setText(QString::number(counts[i]));
    }
    list_->clear();
    const auto rows = CodePreviewLogic::fileList(outputs_, diff);
    const auto addRow = [this](const CodePreviewLogic::Row& row) {
        auto* item = new QListWidgetItem(QString::fromStdString(row.path), list_);
        const QColor colour = statusColour(row.status, palette());
        item->setIcon(statusIcon(row.status, colour, false, 9));
        QFont font = monospaced(row.status == RowStatus::removed ? 10 : 11);
        font.setStrikeOut(row.status == RowStatus::removed);
        item->setFont(font);
        // Stored for the repaint function in the constructor, which reads the status back to
        // colour the icon for another appearance.
        item->setData(Qt::UserRole, int(row.status));
        if (row.status == RowStatus::removed)
            item->setForeground(kRed);
    };
    std::size_t index = 0;
    // Stops at the first removed row and keeps the index, so the "+ N more" line lands between the
    // generated files and the removed ones. This relies on fileList() placing removed rows last;
    // with rows a, b and a removed c, the order is a, b, the more line, c.
    for (; index < rows.rows.size() && rows.rows[index].status != RowStatus::removed; ++index)
        addRow(rows.rows[index]);
    if (rows.moreCount > 0) {
        auto* more = new QListWidgetItem(QStringLiteral("+ %1 more").arg(rows.moreCount), list_);
        QFont font = more->font();
        font.setPixelSize(10);
        more->setFont(font);
        more->setForeground(tertiaryTextColor(palette()));
    }
    // Continues from the index where the first loop stopped, so no row is added twice; with no
    // removed rows it adds nothing.
    for (; index < rows.rows.size(); ++index)
        addRow(rows.rows[index]);
    pages_->setCurrentWidget(listPage_);
}

} // namespace norv
