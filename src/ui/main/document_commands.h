#pragma once
// Opening, pasting and saving: the ways a single document reaches the model besides a file
// load (files handed over from outside, the open panel, the clipboard, the built-in sample)
// and writing the document back to disk.
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace norv {

class AppModel;
class ClipboardSource;
class FilePanels;

class DocumentCommands : public QObject {
    Q_OBJECT
public:
    // Gives the document its file (or none). The model keeps that setter to itself; the
    // application hands it over when it builds the commands.
    using SourceURLWriter = std::function<void(const std::optional<QUrl>&)>;

    // The panels and clipboard are not owned and must outlive the commands.
    DocumentCommands(AppModel& model, FilePanels& panels, ClipboardSource& clipboard, SourceURLWriter setSourceURL,
                     QObject* parent = nullptr);

    AppModel& model() { return model_; }

    // Opens a folder handed over from outside or chosen in a panel; default: the model
    // opens it as a batch.
    std::function<void(const QUrl&)> openFolder;

    // Opens the first URL: a folder as a batch, anything else as a file; an empty list
    // does nothing.
    void openExternal(const QList<QUrl>& urls);
    // Asks for one SVG file and loads it (a folder the panel hands back opens as a batch);
    // a cancelled panel does nothing.
    void openPanel();
    // Opens SVG text from the clipboard, else its first URL when that is a local file,
    // else says "Clipboard has no SVG content". Pasted text is a new, untitled document.
    void pasteFromClipboard();
    // Opens the built-in sample as a new, untitled document.
    void loadSampleIcon();
    // Writes the mapped document to its file, or asks for one (saveAs) when it has none;
    // in batch mode saves the batch (AppModel::saveBatch). True when it was written.
    bool save();
    // Asks for a file and writes the mapped document there; true when written.
    bool saveAs();

    // The text save writes: the document with the palette targets applied. Refuses with
    // the parse error's description when targets are set but the text does not parse;
    // without targets such text is the text to write, and `parseFailure` says why it does
    // not parse (the save asks before writing it).
    struct MappedText {
        std::optional<QString> text;
        QString error;
        std::optional<QString> parseFailure;
    };
    MappedText mappedDocument() const;

private:
    AppModel& model_;
    FilePanels& panels_;
    ClipboardSource& clipboard_;
    SourceURLWriter setSourceURL_;
};

// Writes `text` as UTF-8 to `path` through a temporary file in the same folder that
// replaces the old file only once complete; false with the reason otherwise.
bool writeTextAtomically(const QString& path, const QString& text, QString& error);

} // namespace norv
