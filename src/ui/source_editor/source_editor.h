#pragma once
// The raw source editor's text view: plain text in a monospaced font, no line wrapping,
// syntax colours, and completion of element and attribute names on request (Ctrl+Space).
// It keeps its own undo history, so Ctrl+Z in it undoes typing first.
#include <QPlainTextEdit>

class QCompleter;
class QStringListModel;

namespace norv {

class SVGSyntaxHighlighter;

class SourceEditor : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit SourceEditor(QWidget* parent = nullptr);

    // Texts longer than this go into the editor a piece per turn of the event loop, so a
    // very large document never holds the window; the editor is read-only meanwhile.
    static constexpr qsizetype kLoadChunk = 1 << 20;

    // Replaces the whole text without reporting it as an edit; the caret goes to the start.
    void setSourceText(const QString& text);
    // True while a large text is still going in.
    bool isLoading() const { return !pendingText_.isNull(); }
    // Selects the range and scrolls it into view when it fits in the text (and was not the
    // last range applied); a range beyond the end is ignored. True when it was applied.
    bool revealRange(qsizetype location, qsizetype length);

    SVGSyntaxHighlighter* highlighter() const { return highlighter_; }
    QCompleter* completer() const { return completer_; }
    // Opens the completion list for the word before the caret (what Ctrl+Space does).
    void showCompletions();

signals:
    // The user changed the text (typing, paste, undo in the editor).
    void edited();
    // The caret moved to this UTF-16 offset.
    void caretMoved(qsizetype position);
    // A text given to setSourceText is wholly in the editor.
    void loaded();
    // Ctrl+Return: apply the text now.
    void applyRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void insertCompletion(const QString& completion);
    void loadNextChunk(std::uint64_t generation);
    // Where the piece starting at `from` ends: after a line break near kLoadChunk when there
    // is one, never inside a surrogate pair.
    qsizetype chunkEnd(qsizetype from) const;

    SVGSyntaxHighlighter* highlighter_;
    QCompleter* completer_;
    QStringListModel* completions_;
    bool applyingProgrammatic_ = false;
    QString pendingText_; // null unless a large text is still going in
    qsizetype pendingOffset_ = 0;
    std::uint64_t loadGeneration_ = 0;
    std::optional<std::pair<qsizetype, qsizetype>> lastAppliedSelect_;
};

} // namespace norv
