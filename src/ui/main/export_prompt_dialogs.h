#pragma once
// The export actions' questions as real modal dialogs over the active window.
#include "model/export/export_environment.h"

namespace norv {

class DialogExportPrompts final : public ExportPrompts {
public:
    std::optional<QUrl> chooseExportFolder(const QString& title, const QString& confirmLabel) override;
    bool confirmReplace(const QString& message, const QString& informativeText) override;
    std::optional<QUrl> chooseSaveFile(const QString& suggestedName, const QString& extension) override;
};

} // namespace norv
