#pragma once
// The one-line texts the model writes for the user: the status line of a load, the
// optimizer savings hint, how long ago a snapshot was taken and the recovery offer.
// Numbers are written locale-free.
#include <QString>

#include <cstdint>
#include <optional>

namespace norv::ModelTexts {

// The start-up hint shown before anything is loaded.
QString initialStatus();

// "Loaded " name " · " bytes "B · " colours " colors · " milliseconds "ms"; the
// milliseconds as a whole number (printf "%.0f" rounding).
QString loadedStatus(const QString& originName, std::int64_t byteCount, std::int64_t colorCount,
                     double elapsedMilliseconds);

// What follows the loaded status when targets chosen for the previous document recolour
// this one: " · shown remapped: 2 colors carried over"; empty for none.
QString carriedRemapsNote(int remappedColors);
// The same for the status bar, beside the file's name: "2 colors carried over"; empty for none.
QString carriedRemapsItem(int remappedColors);
// The toast of a document opened so: "“b.svg” is shown remapped: 1 color carried over".
QString carriedRemapsToast(const QString& documentName, int remappedColors);

// "Load failed: " and the canvas error's description.
QString loadFailedStatus(const QString& description);

// "Read failed: " and the read error's description.
QString readFailedStatus(const QString& description);

// The saving of optimizing `byteCount` bytes down to `optimizedCount`, rounded to whole
// percent (halves away from zero): "-P% on export (B → OB)" when at least 1 %, else none
// (also for an empty original).
std::optional<QString> savingsLabel(std::int64_t byteCount, std::int64_t optimizedCount);

// How long ago something happened `secondsAgo` seconds back: "just now" under a minute
// (and for the future), else whole minutes, hours or days with "ago".
QString relativeTime(double secondsAgo);

// The recovery alert's informative text for a snapshot taken `relative` ago of `name`; with
// a document open (`replaced`, its name), that restoring takes its place.
QString recoveryOfferText(const QString& relative, const QString& name,
                          const std::optional<QString>& replaced = std::nullopt);

// "Session restored from " and the relative time.
QString sessionRestoredToast(const QString& relative);

// The question before unsaved changes of `documentName` would be replaced.
QString unsavedChangesMessage(const QString& documentName);
QString unsavedChangesDetail();

} // namespace norv::ModelTexts
