#include "ui/source_editor/svg_syntax_highlighter.h"

#include <QMetaObject>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>

#include "ui/main/glass.h"

namespace norv {

namespace {

// The colour generation a block was last coloured with.
struct BlockStamp final : QTextBlockUserData {
    explicit BlockStamp(std::uint64_t generation) : generation(generation) {}
    std::uint64_t generation;
};

} // namespace

QColor HighlighterTheme::color(HighlightRole role) const
{
    switch (role) {
    case HighlightRole::plain: return plain;
    case HighlightRole::tag: return tag;
    case HighlightRole::attrName: return attrName;
    case HighlightRole::attrValue: return attrValue;
    case HighlightRole::comment: return comment;
    case HighlightRole::punct: return punct;
    }
    return plain;
}

HighlighterTheme HighlighterTheme::forPalette(const QPalette& palette)
{
    const bool dark = isDarkPalette(palette);
    HighlighterTheme theme;
    theme.plain = palette.color(QPalette::Text);
    // On a white page the bright purple, teal, orange and grey of the dark look wash out (2:1
    // for the orange); the light look takes deeper shades of the same hues, readable as text.
    theme.tag = dark ? QColor(0xbf, 0x5a, 0xf2) : QColor(0x89, 0x44, 0xab);
    theme.attrName = dark ? QColor(0x6a, 0xc4, 0xdc) : QColor(0x00, 0x7a, 0x8f);
    theme.attrValue = dark ? QColor(0xff, 0x9f, 0x0a) : QColor(0xb2, 0x50, 0x00);
    theme.comment = dark ? QColor(0x98, 0x98, 0x9d) : QColor(0x6e, 0x6e, 0x73);
    theme.punct = secondaryTextColor(palette);
    return theme;
}

SVGSyntaxHighlighter::SVGSyntaxHighlighter(QPlainTextEdit* editor)
    : QSyntaxHighlighter(static_cast<QObject*>(editor)), editor_(editor), theme_(HighlighterTheme::forPalette(inheritedPalette(editor))),
      alive_(std::make_shared<bool>(true))
{
    QTextDocument* document = editor->document();
    // The runs must follow an edit before the base class colours the edited blocks, so this
    // connection comes first.
    connect(document, &QTextDocument::contentsChange, this, &SVGSyntaxHighlighter::documentChanged);
    setDocument(document);
    scanTimer_.setSingleShot(true);
    connect(&scanTimer_, &QTimer::timeout, this, &SVGSyntaxHighlighter::startScan);
    connect(editor->verticalScrollBar(), &QScrollBar::valueChanged, this, &SVGSyntaxHighlighter::scheduleVisibleRefresh);
    connect(editor, &QPlainTextEdit::updateRequest, this, [this](const QRect&, int) { scheduleVisibleRefresh(); });
}

SVGSyntaxHighlighter::~SVGSyntaxHighlighter()
{
    *alive_ = false;
}

void SVGSyntaxHighlighter::setTheme(const HighlighterTheme& theme)
{
    theme_ = theme;
    ++colourGeneration_;
    scheduleVisibleRefresh();
}

void SVGSyntaxHighlighter::documentChanged(int position, int removed, int added)
{
    ++textGeneration_;
    const qsizetype length = document()->characterCount() - 1;
    if (length <= kSynchronousLimit) {
        lazy_ = false;
        scanTimer_.stop();
        worker_ = {};
        spans_ = highlightSpans(document()->toPlainText());
        pendingScan_ = 0;
        ++colourGeneration_;
    } else if (added >= length || added > kSynchronousLimit) {
        // A whole-text replacement (or a large piece of one) marks the new blocks stale
        // instead of colouring them all; the blocks in view are coloured once the scan lands.
        lazy_ = true;
        if (added >= length)
            spans_.clear();
        else
            shiftSpans(spans_, position, removed, added);
        pendingScan_ = textGeneration_;
        scanTimer_.start(added >= length ? 0 : int(kScanPause.count()));
    } else {
        // Typing in a large text: the old runs follow the edit at once, and the text is
        // scanned again once typing pauses.
        lazy_ = false;
        shiftSpans(spans_, position, removed, added);
        pendingScan_ = textGeneration_;
        scanTimer_.start(kScanPause);
    }
    scheduleVisibleRefresh();
}

void SVGSyntaxHighlighter::startScan()
{
    const std::uint64_t generation = textGeneration_;
    QString text = document()->toPlainText();
    // One scan at a time: a newer text stops the older scan.
    worker_ = std::jthread([this, generation, text = std::move(text), alive = alive_](std::stop_token stop) {
        std::vector<HighlightSpan> spans = highlightSpans(text, stop);
        if (stop.stop_requested())
            return;
        QMetaObject::invokeMethod(
            this,
            [this, generation, alive, spans = std::move(spans)]() mutable {
                if (*alive)
                    acceptSpans(generation, std::move(spans));
            },
            Qt::QueuedConnection);
    });
}

void SVGSyntaxHighlighter::acceptSpans(std::uint64_t generation, std::vector<HighlightSpan> spans)
{
    if (generation != textGeneration_)
        return; // the text changed again; a newer scan is on its way
    spans_ = std::move(spans);
    pendingScan_ = 0;
    ++colourGeneration_;
    refreshVisible();
    emit spansUpdated();
}

void SVGSyntaxHighlighter::rescanNow()
{
    scanTimer_.stop();
    worker_ = {};
    spans_ = highlightSpans(document()->toPlainText());
    pendingScan_ = 0;
    ++colourGeneration_;
    refreshVisible();
}

void SVGSyntaxHighlighter::highlightBlock(const QString& text)
{
    const QTextBlock block = currentBlock();
    if (lazy_) {
        setCurrentBlockUserData(new BlockStamp(0));
        return;
    }
    setCurrentBlockUserData(new BlockStamp(colourGeneration_));
    const qsizetype start = block.position();
    const qsizetype end = start + text.size();
    for (std::size_t i = firstSpanEndingAfter(spans_, start); i < spans_.size() && spans_[i].start < end; ++i) {
        const qsizetype from = qMax(spans_[i].start, start);
        const qsizetype to = qMin(spans_[i].end(), end);
        setFormat(int(from - start), int(to - from), theme_.color(spans_[i].role));
    }
}

void SVGSyntaxHighlighter::scheduleVisibleRefresh()
{
    if (refreshQueued_)
        return;
    refreshQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        refreshQueued_ = false;
        refreshVisible();
    });
}

void SVGSyntaxHighlighter::refreshVisible()
{
    lazy_ = false;
    if (!editor_ || !editor_->isVisible())
        return;
    // Blocks from the first one shown to the bottom of the viewport, plus a screen below so
    // that a short scroll finds them coloured.
    const int limit = editor_->viewport()->height() * 2;
    QTextBlock block = editor_->cursorForPosition(QPoint(0, 0)).block();
    int y = 0;
    const qreal lineHeight = editor_->fontMetrics().lineSpacing();
    while (block.isValid() && y < limit) {
        auto* stamp = static_cast<BlockStamp*>(block.userData());
        if (!stamp || stamp->generation != colourGeneration_)
            rehighlightBlock(block);
        y += int(qMax<qreal>(lineHeight, block.layout() ? block.layout()->boundingRect().height() : lineHeight));
        block = block.next();
    }
}

} // namespace norv
