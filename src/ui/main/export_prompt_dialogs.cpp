// The export actions' panels and alerts as modal Qt dialogs over the active window.
#include "ui/main/export_prompt_dialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "ui/main/dialog_folders.h"
#include "ui/main/file_dialog.h"

namespace norv {

std::optional<QUrl> DialogExportPrompts::chooseExportFolder(const QString& title, const QString& confirmLabel)
{
    FileDialog panel(QApplication::activeWindow(), title);
    panel.setFileMode(QFileDialog::Directory);
    panel.setOption(QFileDialog::ShowDirsOnly, true);
    panel.setLabelText(QFileDialog::Accept, confirmLabel);
    // An export folder starts from the last one used, then the document's folder, then home.
    panel.setDirectory(DialogFolders::startFolder(DialogFolders::Prefer::lastUsed));
    const std::optional<QUrl> folder = panel.choose();
    // Without a choice the remembered folder stays as it was. The flag true keeps the chosen
    // folder itself rather than its parent.
    if (folder)
        DialogFolders::remember(*folder, true);
    return folder;
}

std::optional<QUrl> DialogExportPrompts::chooseSaveFile(const QString& suggestedName, const QString& extension)
{
    FileDialog panel(QApplication::activeWindow());
    panel.setAcceptMode(QFileDialog::AcceptSave);
    // For the extension png the filter reads "PNG (*.png)".
    panel.setNameFilter(extension.toUpper() + QStringLiteral(" (*.") + extension + u')');
    // Qt appends this when the typed name has no suffix, so "icon" becomes "icon.png".
    panel.setDefaultSuffix(extension);
    panel.setDirectory(DialogFolders::startFolder(DialogFolders::Prefer::document));
    panel.selectFile(suggestedName);
    const std::optional<QUrl> file = panel.choose();
    // The flag false makes remember keep the folder holding the file, which later dialogs can
    // start in.
    if (file)
        DialogFolders::remember(*file, false);
    return file;
}

// Blocks until the user answers, and returns true only for the Replace button.
bool DialogExportPrompts::confirmReplace(const QString& message, const QString& informativeText)
{
    QMessageBox alert(QApplication::activeWindow());
    alert.setIcon(QMessageBox::Warning);
    alert.setText(message);
    alert.setInformativeText(informativeText);
    QPushButton* replace = alert.addButton(QStringLiteral("Replace"), QMessageBox::AcceptRole);
    alert.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    // Pressing Enter therefore confirms the replacement.
    alert.setDefaultButton(replace);
    alert.exec();
    // Escape counts as the button with the reject role, so it gives false just as Cancel does.
    return alert.clickedButton() == replace;
}

} // namespace norv
