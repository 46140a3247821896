// The start-up offer of the unsaved work the last run left in the recovery file.
#include "model/app_model.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QMetaObject>
#include <QPointer>

#include <algorithm>
#include <utility>

#include "model/document_prompts.h"
#include "model/model_texts.h"
#include "model/recovery_offer.h"

namespace norv {

void AppModel::holdRecoveryOffer()
{
    if (holdingRecovery_)
        return;
    holdingRecovery_ = true;
    heldSnapshot_ = recovery_.load();
}

void AppModel::checkAndOfferRecovery()
{
    const bool held = std::exchange(holdingRecovery_, false);
    const std::optional<SessionSnapshot> snapshot = held ? std::exchange(heldSnapshot_, std::nullopt) : recovery_.load();
    // Whatever the answer, unsaved work of this run is kept from now on.
    const auto resumeAutosave = qScopeGuard([this] {
        if (isDirty_ && loadedSVG_)
            scheduleAutosave();
    });
    if (!snapshot)
        return;
    if (!RecoveryOffer::snapshotIsNewerThanSource(*snapshot)) {
        recovery_.clear();
        return;
    }
    // Nobody to ask: the recovery file stays for a later offer.
    if (!prompts_)
        return;
    const double secondsAgo = static_cast<double>(snapshot->timestamp.msecsTo(now_())) / 1000.0;
    const QString relative = ModelTexts::relativeTime(secondsAgo);
    const QString name = RecoveryOffer::displayName(*snapshot);
    // A file opened at launch (or a batch) is what restoring would replace: the offer says so.
    std::optional<QString> replaced;
    if (batchMode_ && sourceURL_)
        replaced = QDir(sourceURL_->toLocalFile()).dirName();
    else if (loadedSVG_)
        replaced = undoOriginName();
    const quint64 askedAbout = documentIdentity_;
    // One question at a time: a file handed over meanwhile is refused, not opened under it.
    askingAboutChanges_ = true;
    const bool restore = prompts_->askToRestoreSession(RecoveryOffer::title(),
                                                       ModelTexts::recoveryOfferText(relative, name, replaced));
    askingAboutChanges_ = false;
    if (!restore) {
        recovery_.clear();
        return;
    }
    // The document on show goes only as any replaced document goes (asked about if edited).
    const bool replacing = loadedSVG_ || batchMode_;
    if (replacing && (askedAbout != documentIdentity_ || !confirmReplacingDocument()))
        return;

    if (snapshot->sourceURLPath)
        setSourceURL(QUrl::fromLocalFile(*snapshot->sourceURLPath));
    else if (replacing)
        setSourceURL(std::nullopt); // work that never had a file is not saved into the one it replaced
    QString origin = QStringLiteral("Recovered Session");
    if (sourceURL_) {
        const QString fileName = QFileInfo(sourceURL_->toLocalFile()).fileName();
        if (!fileName.isEmpty())
            origin = fileName;
    }
    // The targets go onto the rows the ingest builds (for a large text, once it has).
    const auto mappings = snapshot->paletteMappings;
    ingestThen(snapshot->svgText, origin, [this, mappings] {
        auto entries = entries_;
        for (auto it = mappings.cbegin(); it != mappings.cend(); ++it) {
            auto entry = std::find_if(entries.begin(), entries.end(),
                                      [&](const PaletteEntry& e) { return e.source == it.key(); });
            if (entry != entries.end())
                entry->target = it.value();
        }
        setEntries(std::move(entries));
        if (!mappings.isEmpty()) {
            QPointer<AppModel> weak(this);
            QMetaObject::invokeMethod(
                this,
                [weak] {
                    if (weak)
                        weak->applyMappingToCanvas();
                },
                Qt::QueuedConnection);
        }
    });
    setZoomValue(1);
    setPanValue(QSizeF(0, 0));
    pushTransform();
    setToast(ModelTexts::sessionRestoredToast(relative));
    // The recovery file stays: the snapshot the ingest scheduled replaces it.
}

} // namespace norv
