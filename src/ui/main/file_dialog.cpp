/*
 * Runs the file dialog modally and takes over from Qt's reading of the typed name only when that
 * name holds a double quote. choose() starts the dialog, and accept() then either hands over to
 * QFileDialog or checks the literal path itself and keeps it in chosen_, which choose() prefers to
 * the dialog's own selection. While the user types, updateAcceptButton() applies matching checks
 * to the button, so a quoted name can be confirmed at all.
 */
#include "ui/main/file_dialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace norv {

namespace {

QLineEdit* nameField(const QFileDialog& dialog)
{
    // Present only while the dialog draws its own widgets (not a desktop's native dialog).
    auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    // isVisibleTo() asks whether the field would show along with the dialog, so it answers before
    // the dialog is on screen too. On null the callers leave the name to Qt.
    return field && field->isVisibleTo(&dialog) ? field : nullptr;
}

QPushButton* acceptButton(const QFileDialog& dialog)
{
    auto* box = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    if (!box)
        return nullptr;
    for (QAbstractButton* button : box->buttons())
        if (box->buttonRole(button) == QDialogButtonBox::AcceptRole)
            return qobject_cast<QPushButton*>(button);
    return nullptr;
}

} // namespace

FileDialog::FileDialog(QWidget* parent, const QString& caption) : QFileDialog(parent, caption)
{
    // After the dialog's own check of the field, which refuses what it cannot parse.
    if (auto* field = findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        connect(field, &QLineEdit::textChanged, this, &FileDialog::updateAcceptButton);
}

std::optional<QUrl> FileDialog::choose()
{
    chosen_.reset();
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    QUrl url;
    // The literal path comes first because selectedUrls() would read the field again and take the
    // quotes apart.
    if (chosen_)
        url = QUrl::fromLocalFile(*chosen_);
    else if (!selectedUrls().isEmpty())
        url = selectedUrls().constFirst();
    // An empty or non-local result looks the same to the caller as a cancelled dialog.
    if (url.isEmpty() || !url.isLocalFile())
        return std::nullopt;
    return url;
}

bool FileDialog::fieldNeedsLiteralReading() const
{
    const QLineEdit* field = nameField(*this);
    return field && field->text().contains(u'"');
}

std::optional<QString> FileDialog::literalPath() const
{
    const QLineEdit* field = nameField(*this);
    if (!field || field->text().isEmpty())
        return std::nullopt;
    QString name = field->text();
    // The dialog's own rule: a name without a dot gets the default suffix.
    const QString suffix = defaultSuffix();
    // With the suffix "svg", my "icon" becomes my "icon".svg, while a"b.txt keeps its name. An
    // existing folder's name gets no suffix, or accept() could not recognise it and open it.
    if (!suffix.isEmpty() && fileMode() != Directory && !QFileInfo(name).fileName().contains(u'.')
        && !QFileInfo(directory().absoluteFilePath(name)).isDir())
        name += u'.' + suffix;
    return QDir::cleanPath(directory().absoluteFilePath(name));
}

void FileDialog::updateAcceptButton()
{
    if (!fieldNeedsLiteralReading())
        return;
    QPushButton* button = acceptButton(*this);
    const std::optional<QString> path = literalPath();
    if (!button || !path)
        return;
    const QFileInfo info(*path);
    switch (fileMode()) {
    case Directory:
        button->setEnabled(info.isDir());
        break;
    case ExistingFile:
    case ExistingFiles:
        // exists() holds for folders as well, which keeps the button usable for stepping into one.
        button->setEnabled(info.exists());
        break;
    case AnyFile:
        button->setEnabled(true);
        break;
    }
}

void FileDialog::accept()
{
    chosen_.reset();
    if (!fieldNeedsLiteralReading()) {
        QFileDialog::accept();
        return;
    }
    const std::optional<QString> path = literalPath();
    if (!path)
        return;
    const QFileInfo info(*path);
    if (fileMode() == Directory) {
        if (!info.isDir()) {
            QMessageBox::warning(this, windowTitle(),
                                 tr("%1\nDirectory not found.\nPlease verify the correct directory name was given.")
                                     .arg(info.fileName()));
            return;
        }
    } else if (info.isDir()) {
        // A folder's name opens the folder, as it does in the dialog's own reading.
        setDirectory(info.absoluteFilePath());
        // The field is there, since literalPath() has just read it. Emptying it keeps the old name
        // from being resolved again inside the new folder; the dialog stays open.
        nameField(*this)->clear();
        return;
    } else if (fileMode() != AnyFile) {
        if (!info.exists()) {
            QMessageBox::warning(this, windowTitle(),
                                 tr("%1\nFile not found.\nPlease verify the correct file name was given.")
                                     .arg(info.fileName()));
            return;
        }
    } else if (info.exists() && acceptMode() == AcceptSave && !testOption(DontConfirmOverwrite)) {
        // No is the default, and any answer but Yes returns to the open dialog with the name
        // untouched.
        if (QMessageBox::warning(this, windowTitle(),
                                 tr("%1 already exists.\nDo you want to replace it?").arg(info.fileName()),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
            return;
    }
    chosen_ = *path;
    // Calls QDialog directly, past QFileDialog::accept(), which would parse the quoted name after
    // all.
    QDialog::accept();
}

} // namespace norv
