#pragma once
// Code generation's desktop services for real: modal Qt dialogs over the active window, the
// system clipboard, and the file manager through the freedesktop FileManager1 interface on
// the session bus (ShowItems selects the file), falling back to opening its folder.
#include "model/codegen/codegen_services.h"

#include <functional>

namespace norv {

class DesktopCodegenServices final : public CodegenServices {
public:
    std::optional<QUrl> chooseFolder(const QString& title, const QString& confirmLabel) override;
    std::optional<QUrl> chooseJSONFile(const QString& title) override;
    void setClipboardText(const QString& text) override;
    void revealInFileManager(const QString& path) override;

    // The file manager call and its fallback, replaceable for tests: showItems answers
    // whether a file manager took the request.
    std::function<bool(const QUrl& file)> showItems = &DesktopCodegenServices::showItemsOnSessionBus;
    std::function<void(const QUrl& folder)> openFolder;

    // FileManager1.ShowItems on the session bus; false when nobody answers it.
    static bool showItemsOnSessionBus(const QUrl& file);
};

} // namespace norv
