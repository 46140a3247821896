// The start-up offer of the unsaved work the last run left in the recovery file.
#include "model/app_model.h"

#include <QFileInfo>
#include <QMetaObject>
#include <QPointer>

#include <algorithm>

#include "model/document_prompts.h"
#include "model/model_texts.h"
#include "model/recovery_offer.h"

namespace norv {

void AppModel::checkAndOfferRecovery()
{
    const std::optional<SessionSnapshot> snapshot = recovery_.load();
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
    if (!prompts_->askToRestoreSession(RecoveryOffer::title(), ModelTexts::recoveryOfferText(relative, name))) {
        recovery_.clear();
        return;
    }

    if (snapshot->sourceURLPath)
        setSourceURL(QUrl::fromLocalFile(*snapshot->sourceURLPath));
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
