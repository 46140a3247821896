#pragma once
// Helpers shared by the model tests that run the real web engine.
#include "canvas_test_support.h" // spinUntil
#include "model/export/export_environment.h"

#include <QString>
#include <QUrl>

#include <filesystem>
#include <optional>

namespace norv::test {

inline QString qpath(const std::filesystem::path& path)
{
    return QString::fromStdString(path.string());
}

// Export panels that always choose `folder` and allow replacing files.
class FixedFolderPrompts final : public ExportPrompts {
public:
    QUrl folder;
    std::optional<QUrl> chooseExportFolder(const QString&, const QString&) override { return folder; }
    bool confirmReplace(const QString&, const QString&) override { return true; }
};

} // namespace norv::test
