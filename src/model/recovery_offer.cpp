/*
 * Decides whether a snapshot holds work newer than its source file on disk, and supplies the
 * wording for offering it.
 */
#include "model/recovery_offer.h"

#include <QFileInfo>

namespace norv::RecoveryOffer {

QString title()
{
    return QStringLiteral("Restore Unsaved Session?");
}

bool snapshotIsNewerThanSource(const SessionSnapshot& snapshot)
{
    if (!snapshot.sourceURLPath)
        return true;
    const QFileInfo info(*snapshot.sourceURLPath);
    // With the file gone, the snapshot may be the only copy left, so it counts as newer.
    if (!info.exists())
        return true;
    const QDateTime modified = info.lastModified().toUTC();
    if (!modified.isValid())
        return true;
    return snapshot.timestamp > modified;
}

QString displayName(const SessionSnapshot& snapshot)
{
    if (!snapshot.sourceURLPath)
        return QStringLiteral("unsaved session");
    return QFileInfo(*snapshot.sourceURLPath).fileName();
}

} // namespace norv::RecoveryOffer
