/*
 * Loads SVG source into a plain-text view, offers name completion and tells user edits from loads.
 * setSourceText inserts a short text at once and a long one in pieces, with loadNextChunk queuing
 * itself until the last piece is in. While pieces remain, pendingText_ is non-null, which is what
 * isLoading tests and what holds back the edited signal. Listing and inserting a completion both
 * find the word with partialWordStart, so they agree on what gets replaced.
 */
#include "ui/source_editor/source_editor.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStringListModel>
#include <QTextBlock>
#include <QTimer>

#include "ui/main/glass.h"
#include "ui/source_editor/svg_completion.h"
#include "ui/source_editor/svg_syntax_highlighter.h"

namespace norv {

SourceEditor::SourceEditor(QWidget* parent) : QPlainTextEdit(parent)
{
    setObjectName(QStringLiteral("SVGEditorView"));
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(12);
    mono.setWeight(QFont::Normal);
    setFont(mono);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setWordWrapMode(QTextOption::NoWrap);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFrameShape(QFrame::NoFrame);
    setUndoRedoEnabled(true);
    setTabChangesFocus(false);

    highlighter_ = new SVGSyntaxHighlighter(this);

    completions_ = new QStringListModel(this);
    completer_ = new QCompleter(completions_, this);
    completer_->setWidget(this);
    // The whole list shows; the entry matching the typed start is selected.
    completer_->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    completer_->setCaseSensitivity(Qt::CaseSensitive);
    connect(completer_, qOverload<const QString&>(&QCompleter::activated), this, &SourceEditor::insertCompletion);

    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        // isLoading covers the turns between the pieces of a long text; the flag covers a short
        // text, which is set while pendingText_ is null.
        if (!applyingProgrammatic_ && !isLoading())
            emit edited();
    });
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this] { emit caretMoved(textCursor().position()); });
}

void SourceEditor::setSourceText(const QString& text)
{
    // The new generation makes a piece still queued for the previous text return without
    // inserting.
    const std::uint64_t generation = ++loadGeneration_;
    pendingText_ = QString();
    pendingOffset_ = 0;
    applyingProgrammatic_ = true;
    if (text.size() <= kLoadChunk) {
        // This call may cut off an earlier long load, which would have left the editor read-only
        // with undo off.
        setUndoRedoEnabled(true);
        setReadOnly(false);
        setPlainText(text);
        applyingProgrammatic_ = false;
        // A short text emits loaded before setSourceText returns, a long one from a later
        // event-loop turn.
        emit loaded();
        return;
    }
    // Typing waits until the whole text is in; the pieces are not undo steps.
    setReadOnly(true);
    setUndoRedoEnabled(false);
    pendingText_ = text;
    const qsizetype end = chunkEnd(0);
    setPlainText(text.left(end));
    pendingOffset_ = end;
    applyingProgrammatic_ = false;
    QTimer::singleShot(0, this, [this, generation] { loadNextChunk(generation); });
}

qsizetype SourceEditor::chunkEnd(qsizetype from) const
{
    qsizetype end = std::min(pendingText_.size(), from + kLoadChunk);
    if (end == pendingText_.size())
        return end;
    // A line break counts only in the second half of the piece. With from at 0 and a piece of
    // 1048576, a break at 1000000 ends it at 1000001, while one at 400000, or none, leaves the end
    // at 1048576.
    const qsizetype newline = pendingText_.lastIndexOf(QLatin1Char('\n'), end - 1);
    if (newline > from + kLoadChunk / 2)
        return newline + 1;
    if (pendingText_[end - 1].isHighSurrogate())
        --end;
    return end;
}

void SourceEditor::loadNextChunk(std::uint64_t generation)
{
    if (generation != loadGeneration_ || pendingText_.isNull())
        return;
    const qsizetype end = chunkEnd(pendingOffset_);
    applyingProgrammatic_ = true;
    // Read-only blocks user input but not a cursor on the document, so the pieces still go in.
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(pendingText_.sliced(pendingOffset_, end - pendingOffset_));
    applyingProgrammatic_ = false;
    pendingOffset_ = end;
    if (end < pendingText_.size()) {
        QTimer::singleShot(0, this, [this, generation] { loadNextChunk(generation); });
        return;
    }
    // Cleared before loaded is emitted, so its receivers see isLoading as false.
    pendingText_ = QString();
    pendingOffset_ = 0;
    applyingProgrammatic_ = true;
    setUndoRedoEnabled(true);
    setReadOnly(false);
    applyingProgrammatic_ = false;
    emit loaded();
}

bool SourceEditor::revealRange(qsizetype location, qsizetype length)
{
    // characterCount includes the final paragraph separator: abc counts 4, giving a size of 3.
    // During a long load only the pieces already inserted count, so a range beyond them is
    // refused.
    const qsizetype size = document()->characterCount() - 1;
    if (location < 0 || length < 0 || location + length > size)
        return false;
    if (lastAppliedSelect_ && *lastAppliedSelect_ == std::pair(location, length))
        return false;
    lastAppliedSelect_ = std::pair(location, length);
    QTextCursor cursor(document());
    cursor.setPosition(int(location));
    cursor.setPosition(int(location + length), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    ensureCursorVisible();
    setFocus(Qt::OtherFocusReason);
    return true;
}

void SourceEditor::showCompletions()
{
    const QTextCursor cursor = textCursor();
    const QString text = toPlainText();
    const qsizetype caret = cursor.position();
    const qsizetype wordStart = partialWordStart(text, caret);
    // Asked for at the word's start, not at the caret. With no proposals passed, the list is empty
    // inside a quoted value and the popup hides.
    const QStringList list = completionsAt(text, wordStart, {});
    if (list.isEmpty()) {
        completer_->popup()->hide();
        return;
    }
    const QString prefix = text.mid(wordStart, caret - wordStart);
    completions_->setStringList(list);
    completer_->setCompletionPrefix(QString());
    QAbstractItemView* popup = completer_->popup();
    int selected = 0;
    for (int i = 0; i < list.size(); ++i) {
        if (!prefix.isEmpty() && list[i].startsWith(prefix)) {
            selected = i;
            break;
        }
    }
    popup->setCurrentIndex(completer_->completionModel()->index(selected, 0));
    QRect rect = cursorRect();
    rect.setWidth(popup->sizeHintForColumn(0) + popup->verticalScrollBar()->sizeHint().width() + 8);
    completer_->complete(rect);
    popup->setCurrentIndex(completer_->completionModel()->index(selected, 0));
}

void SourceEditor::insertCompletion(const QString& completion)
{
    QTextCursor cursor = textCursor();
    const QString text = toPlainText();
    const qsizetype wordStart = partialWordStart(text, cursor.position());
    // Selects back from the caret to the word's start, so inserting replaces the typed part: with
    // re typed, choosing rect removes two characters and inserts four.
    cursor.setPosition(int(wordStart), QTextCursor::KeepAnchor);
    cursor.insertText(completion);
    setTextCursor(cursor);
}

void SourceEditor::keyPressEvent(QKeyEvent* event)
{
    // Comes before the shortcuts, so Ctrl+Return with the popup open goes to the completer and
    // does not emit applyRequested.
    if (completer_->popup()->isVisible()) {
        switch (event->key()) {
        case Qt::Key_Enter:
        case Qt::Key_Return:
        case Qt::Key_Escape:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            event->ignore(); // the completer takes these
            return;
        default:
            break;
        }
    }
    // Enter on the numeric keypad carries KeypadModifier, so it is masked out; a further modifier
    // such as Shift fails the comparison.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && (event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier) {
        emit applyRequested();
        return;
    }
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::ControlModifier) {
        showCompletions();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
    // A key that yields text closes the popup, whose list and selected row were worked out for the
    // word before that key.
    if (completer_->popup()->isVisible() && !event->text().isEmpty())
        completer_->popup()->hide();
}

void SourceEditor::changeEvent(QEvent* event)
{
    QPlainTextEdit::changeEvent(event);
    // The editor's own palette may carry a see-through background (its place's glass shows
    // through), which would read as dark: the colours follow the palette it sits in.
    if (event->type() == QEvent::PaletteChange)
        highlighter_->setTheme(HighlighterTheme::forPalette(inheritedPalette(this)));
}

} // namespace norv
