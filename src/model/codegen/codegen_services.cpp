/*
 * Answers the desktop requests of code generation without showing a dialog: a caller asking for a
 * folder or file takes its cancel path, while clipboard and file manager requests still go through
 * Qt.
 */
#include "model/codegen/codegen_services.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>

namespace norv {

namespace {

class HeadlessCodegenServices final : public CodegenServices {
public:
    std::optional<QUrl> chooseFolder(const QString&, const QString&) override { return std::nullopt; }
    std::optional<QUrl> chooseJSONFile(const QString&) override { return std::nullopt; }
    void setClipboardText(const QString& text) override
    {
        // A null clipboard turns the call into a no-op.
        if (QClipboard* clipboard = QGuiApplication::clipboard()) {
            clipboard->clear();
            clipboard->setText(text);
        }
    }
    void revealInFileManager(const QString& path) override
    {
        // absolutePath() drops the last component, so "/out/icons.zip" opens "/out".
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
    }
};

} // namespace

std::shared_ptr<CodegenServices> makeHeadlessCodegenServices()
{
    return std::make_shared<HeadlessCodegenServices>();
}

} // namespace norv
