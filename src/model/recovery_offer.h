#pragma once
// The start-up offer of unsaved work: whether a snapshot is worth offering and how it is named.
#include <QString>

#include "model/session_recovery.h"

namespace norv::RecoveryOffer {

// The alert's title.
QString title();

// True when the snapshot has no source file, the file's modification time cannot be read
// (missing file included), or the snapshot was taken strictly after that time.
bool snapshotIsNewerThanSource(const SessionSnapshot& snapshot);

// The source file's name, or "unsaved session" for a document that never had one.
QString displayName(const SessionSnapshot& snapshot);

} // namespace norv::RecoveryOffer
