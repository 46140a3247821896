#pragma once
// The questions the model asks the user, behind an interface: the window shows real modal
// dialogs, tests answer them directly.
#include <QString>
#include <QUrl>

#include <optional>

namespace norv {

class DocumentPrompts {
public:
    enum class UnsavedChoice { save, discard, cancel };

    virtual ~DocumentPrompts() = default;

    // Another document is about to replace `documentName`, which has unsaved changes:
    // save them first, discard them, or keep the document open. Modal.
    virtual UnsavedChoice askToSaveChanges(const QString& documentName) = 0;

    // The start-up offer of unsaved work from the last run: true for "Restore", false for
    // "Discard" (or any other way of closing the alert). Modal.
    virtual bool askToRestoreSession(const QString& message, const QString& informativeText) = 0;

    // `documentName` is about to be written with text that does not parse as SVG (`reason`,
    // "SVG parse failed: [line:column] message"): true only for "Save Anyway"; "Keep
    // Editing", the default, and any other way of closing the question give false. Modal.
    // Without a dialog: false, so nothing is written unasked.
    virtual bool askToSaveUnparsable(const QString& documentName, const QString& reason)
    {
        (void)documentName;
        (void)reason;
        return false;
    }

    // A modal panel for one existing folder (no files, no button to create folders) with
    // that title and confirm button; nothing when cancelled. Without a panel: nothing.
    virtual std::optional<QUrl> chooseFolder(const QString& title, const QString& confirmLabel)
    {
        (void)title;
        (void)confirmLabel;
        return std::nullopt;
    }
};

} // namespace norv
