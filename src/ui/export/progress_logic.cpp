/*
 * Turns one export progress report into what the progress sheet shows: a bar fraction, a count
 * line and a file name.
 */
#include "ui/export/progress_logic.h"

namespace norv {

ExportProgress presentedProgress(const std::optional<ExportProgress>& progress)
{
    return progress.value_or(ExportProgress{0, 1, std::nullopt});
}

double progressBarFraction(const ExportProgress& progress)
{
    return progress.fraction();
}

QString progressCountLine(const ExportProgress& progress)
{
    return QString::number(progress.completed) + QStringLiteral(" / ") + QString::number(progress.total) +
           QStringLiteral(" files");
}

std::optional<QString> progressFileLine(const ExportProgress& progress)
{
    if (!progress.currentJob)
        return std::nullopt;
    // Only the last path part is kept, so out/icons/a.png reads a.png.
    return QString::fromStdString(progress.currentJob->outputURL.filename().string());
}

} // namespace norv
