#pragma once
// The application's one file dialog. Qt's own dialog reads a typed name holding double
// quotes as a list of quoted names ("my "icon".svg" becomes icon.svg) and has no escape for
// them; every dialog here asks for one file or folder, so the name in the field is taken as
// one name, character for character, whatever it holds.
#include <QFileDialog>
#include <QUrl>

#include <optional>

namespace norv {

class FileDialog : public QFileDialog {
    Q_OBJECT
public:
    explicit FileDialog(QWidget* parent = nullptr, const QString& caption = QString());

    // Runs the dialog modally; the chosen local file or folder, none when cancelled.
    std::optional<QUrl> choose();

    void accept() override;

private:
    // The path the file name field names, taken literally; none when it is empty.
    std::optional<QString> literalPath() const;
    // The field holds a name Qt's parsing would take apart.
    bool fieldNeedsLiteralReading() const;
    void updateAcceptButton();

    std::optional<QString> chosen_;
};

} // namespace norv
