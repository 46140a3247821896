#pragma once
// What the batch strip shows, decided from plain values: the header's count and outcome
// labels, each cell's name, badge and tooltip, and which cached thumbnails stay when the
// batch changes.
#include <QHash>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>
#include <vector>

#include "model/value_types.h"

namespace norv {

// "Files (" + count + ")".
QString batchHeaderTitle(qsizetype fileCount);

// The header's outcome labels: ok and failed files of the last export (skipped ones are not
// counted); a label shows only when its count is above zero.
struct OutcomeCounts {
    qsizetype ok = 0;
    qsizetype failed = 0;
    bool operator==(const OutcomeCounts&) const = default;
};
OutcomeCounts outcomeCounts(const std::vector<BatchFileStatus>& report);

// The first report entry for the file; none when the file has no entry.
std::optional<BatchFileStatus> statusFor(const QString& fileID, const std::vector<BatchFileStatus>& report);

// A cell's name: the file name without its extension.
QString batchCellName(const QUrl& url);

enum class BadgeColor { green, red, yellow };
struct StatusBadge {
    QString symbol;
    BadgeColor color;
    QString tooltip;
    bool operator==(const StatusBadge&) const = default;
};
StatusBadge statusBadge(const BatchFileStatus& status);

// The cache after the batch's ids changed: only thumbnails of files still in the batch stay.
void pruneThumbnails(QHash<QString, QImage>& thumbnails, const QStringList& ids);

} // namespace norv
