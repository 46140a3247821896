#pragma once
// Export panels whose folder choice is set by the test: every folder asked for is recorded
// ("title|confirm label") and answered with `answer`; replacing a file is never allowed.
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

#include "model/export/export_environment.h"

namespace norv::test {

class FolderAnswer final : public ExportPrompts {
public:
    std::optional<QUrl> answer;
    QStringList asked;
    std::optional<QUrl> chooseExportFolder(const QString& title, const QString& confirmLabel) override
    {
        asked << title + u'|' + confirmLabel;
        return answer;
    }
    bool confirmReplace(const QString&, const QString&) override { return false; }
};

} // namespace norv::test
