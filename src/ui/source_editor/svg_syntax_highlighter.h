#pragma once
// Colours the raw source editor's document from the runs of svg_highlight_spans. The runs are
// found over the whole text (tags and comments cross lines); small texts are scanned at
// once, large ones on a worker while the old runs follow the edits. Blocks are coloured
// when they are edited or come into view, so a large document never colours all of its
// lines in one go.
#include <QColor>
#include <QPalette>
#include <QPointer>
#include <QSyntaxHighlighter>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "ui/source_editor/svg_highlight_spans.h"

class QPlainTextEdit;

namespace norv {

// The six colours of the highlighter, after the desktop's light or dark appearance.
struct HighlighterTheme {
    QColor plain;
    QColor tag;
    QColor attrName;
    QColor attrValue;
    QColor comment;
    QColor punct;

    QColor color(HighlightRole role) const;
    // The colours for a palette: text colour, purple, teal, orange, grey, secondary label.
    static HighlighterTheme forPalette(const QPalette& palette);
};

class SVGSyntaxHighlighter : public QSyntaxHighlighter {
    Q_OBJECT
public:
    // Texts up to this many UTF-16 units are scanned on the GUI thread at every change.
    static constexpr qsizetype kSynchronousLimit = 256 * 1024;
    // Larger texts are scanned again once typing pauses this long.
    static constexpr std::chrono::milliseconds kScanPause{150};

    // Attaches to the editor's document and colours what the editor shows.
    explicit SVGSyntaxHighlighter(QPlainTextEdit* editor);
    ~SVGSyntaxHighlighter() override;

    void setTheme(const HighlighterTheme& theme);
    const HighlighterTheme& theme() const { return theme_; }

    // The runs the colours come from (shifted by edits until a scan of the new text lands).
    const std::vector<HighlightSpan>& spans() const { return spans_; }
    // True while a worker scans a newer text.
    bool scanPending() const { return pendingScan_ != 0; }
    // Scans the current text now, on this thread, and recolours what is shown.
    void rescanNow();

signals:
    // A scan of the current text has landed (diagnostics for tests and benchmarks).
    void spansUpdated();

protected:
    void highlightBlock(const QString& text) override;

private:
    void documentChanged(int position, int removed, int added);
    void startScan();
    void acceptSpans(std::uint64_t generation, std::vector<HighlightSpan> spans);
    void scheduleVisibleRefresh();
    void refreshVisible();

    QPointer<QPlainTextEdit> editor_;
    HighlighterTheme theme_;
    std::vector<HighlightSpan> spans_;
    std::uint64_t textGeneration_ = 0;   // bumped at every change of the text
    std::uint64_t colourGeneration_ = 1; // bumped whenever colours of unchanged text may differ
    std::uint64_t pendingScan_ = 0;      // text generation a worker is scanning (0: none)
    bool lazy_ = false;                  // only mark blocks stale (whole-text replacements)
    bool refreshQueued_ = false;
    QTimer scanTimer_;
    std::shared_ptr<bool> alive_;
    std::jthread worker_; // last member: joined before the rest goes
};

} // namespace norv
