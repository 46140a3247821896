/*
 * Turns the batch's files and its export report into what the strip displays, through free
 * functions that keep no state. They compute from their arguments alone, and only the pruning of
 * thumbnails changes what it is given.
 */
#include "ui/batch_grid/batch_grid_logic.h"

#include <QFileInfo>
#include <QSet>

namespace norv {

QString batchHeaderTitle(qsizetype fileCount)
{
    return QStringLiteral("Files (") + QString::number(fileCount) + QLatin1Char(')');
}

OutcomeCounts outcomeCounts(const std::vector<BatchFileStatus>& report)
{
    OutcomeCounts counts;
    for (const BatchFileStatus& status : report) {
        if (status.outcome == BatchFileStatus::Outcome::ok)
            ++counts.ok;
        else if (status.outcome == BatchFileStatus::Outcome::failed)
            ++counts.failed;
    }
    return counts;
}

std::optional<BatchFileStatus> statusFor(const QString& fileID, const std::vector<BatchFileStatus>& report)
{
    for (const BatchFileStatus& status : report) {
        if (status.fileID == fileID)
            return status;
    }
    return std::nullopt;
}

// Only the last extension goes: "logo.v2.svg" gives "logo.v2". A dot in first place does not
// count, so ".svg" keeps its full name instead of becoming empty, and a name without a dot stays
// as it is.
QString batchCellName(const QUrl& url)
{
    const QString name = QFileInfo(url.isLocalFile() ? url.toLocalFile() : url.path()).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.left(dot) : name;
}

StatusBadge statusBadge(const BatchFileStatus& status)
{
    switch (status.outcome) {
    case BatchFileStatus::Outcome::ok:
        // A note on a written file (written under another name) is its help.
        return {QStringLiteral("checkmark.circle.fill"), BadgeColor::green,
                status.errorText.value_or(QStringLiteral("Exported successfully"))};
    case BatchFileStatus::Outcome::failed:
        return {QStringLiteral("xmark.circle.fill"), BadgeColor::red, status.errorText.value_or(QStringLiteral("Export failed"))};
    case BatchFileStatus::Outcome::skipped:
        return {QStringLiteral("minus.circle.fill"), BadgeColor::yellow, status.errorText.value_or(QStringLiteral("Skipped"))};
    }
    // Reached only when the outcome holds none of the three named values.
    return {};
}

void pruneThumbnails(QHash<QString, QImage>& thumbnails, const QStringList& ids)
{
    const QSet<QString> keep(ids.begin(), ids.end());
    // erase() returns the next entry, so the iterator is advanced by hand only for entries that
    // stay.
    for (auto it = thumbnails.begin(); it != thumbnails.end();) {
        if (keep.contains(it.key()))
            ++it;
        else
            it = thumbnails.erase(it);
    }
}

} // namespace norv
