/*
 * Puts the model's questions to the user in modal dialogs and turns the outcome into an enum, a
 * bool or an optional URL. Each call blocks its caller until there is an answer and builds its
 * dialog on the stack. The parent window is looked up anew for each question, and without a lookup
 * function the dialog has no parent. Only the chosen folder is remembered between calls.
 */
#include "ui/main/prompt_dialogs.h"

#include <QMessageBox>
#include <QPushButton>

#include "ui/main/dialog_folders.h"
#include "ui/main/file_dialog.h"

namespace norv {

DocumentPrompts::UnsavedChoice DialogDocumentPrompts::askToSaveChanges(const QString& documentName)
{
    QMessageBox box(parent_ ? parent_() : nullptr);
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(QStringLiteral("Unsaved Changes"));
    box.setText(QStringLiteral("Save the changes to \u201C%1\u201D?").arg(documentName));
    box.setInformativeText(QStringLiteral("Your changes will be lost if you don\u2019t save them."));
    box.setStandardButtons(QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Save:
        return UnsavedChoice::save;
    case QMessageBox::Discard:
        return UnsavedChoice::discard;
    // Covers the Cancel button as well as Escape and closing the box, which the escape button
    // above maps to Cancel. Dismissing the question thus never counts as discarding.
    default:
        return UnsavedChoice::cancel;
    }
}

bool DialogDocumentPrompts::askToRestoreSession(const QString& message, const QString& informativeText)
{
    QMessageBox box(parent_ ? parent_() : nullptr);
    box.setIcon(QMessageBox::Question);
    // A short title: the message itself is in the box, and the narrow box's title bar cut
    // it to "Restore U… on?".
    box.setWindowTitle(QStringLiteral("Unsaved Work"));
    box.setText(message);
    box.setInformativeText(informativeText);
    // Neither button has the reject role and no escape button is named, so Qt finds none for
    // Escape to press: the user has to pick one of the two.
    QPushButton* restore = box.addButton(QStringLiteral("Restore"), QMessageBox::AcceptRole);
    box.addButton(QStringLiteral("Discard"), QMessageBox::DestructiveRole);
    box.setDefaultButton(restore);
    box.exec();
    // The buttons are custom ones, so the answer is read by comparing pointers and not from
    // exec()'s return value. The box owns the buttons, so this must happen before it goes out of
    // scope.
    return box.clickedButton() == restore;
}

bool DialogDocumentPrompts::askToSaveUnparsable(const QString& documentName, const QString& reason)
{
    QMessageBox box(parent_ ? parent_() : nullptr);
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(QStringLiteral("Text That Does Not Parse"));
    box.setText(QStringLiteral("\u201C%1\u201D does not parse as SVG. Save it anyway?").arg(documentName));
    box.setInformativeText(reason + QStringLiteral("\n\nSaved as it is, the file no longer opens as an SVG image, "
                                                   "here or in other programs."));
    // Keeping on editing is the answer to a slip of the keyboard: Return and Escape give it.
    QPushButton* keep = box.addButton(QStringLiteral("Keep Editing"), QMessageBox::RejectRole);
    QPushButton* anyway = box.addButton(QStringLiteral("Save Anyway"), QMessageBox::DestructiveRole);
    box.setDefaultButton(keep);
    box.setEscapeButton(keep);
    box.exec();
    // True only for an explicit click on Save Anyway; every other way out keeps the file unwritten
    // by this answer.
    return box.clickedButton() == anyway;
}

std::optional<QUrl> DialogDocumentPrompts::chooseFolder(const QString& title, const QString& confirmLabel)
{
    FileDialog dialog(parent_ ? parent_() : nullptr, title);
    dialog.setFileMode(QFileDialog::Directory);
    // Folders only, and no way to make new ones from here.
    dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::ReadOnly);
    dialog.setLabelText(QFileDialog::Accept, confirmLabel);
    // Limits the choice to local folders, so the result is a file URL.
    dialog.setSupportedSchemes({QStringLiteral("file")});
    dialog.setDirectory(DialogFolders::startFolder(DialogFolders::Prefer::lastUsed));
    const std::optional<QUrl> url = dialog.choose();
    // A cancelled dialog returns an empty optional and leaves the remembered folder as it was.
    if (url)
        DialogFolders::remember(*url, true);
    return url;
}

} // namespace norv
