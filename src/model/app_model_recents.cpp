// The recent files: most recent first, at most eight, one per path, each with a placeholder
// until its thumbnail is rendered. Thumbnails are never saved.
#include "model/app_model.h"

#include <QFile>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>

#include "model/recent_files.h"

namespace norv {

void AppModel::recordRecent(const QUrl& url, const QString& svg)
{
    setRecents(RecentFiles::recorded(recents_, url,
                                     SVGThumbnail::placeholder(RecentFiles::kThumbnailSize)));
    persist();
    // A large document keeps the placeholder: its picture would hand the whole text to a
    // second page, and wrapping it for that page holds the window still.
    constexpr qsizetype kMaxThumbnailChars = 4 * 1024 * 1024;
    if (svg.size() > kMaxThumbnailChars)
        return;
    const QString path = RecentFiles::pathOf(url);
    QPointer<AppModel> weak(this);
    // On a later turn: the document this records is on its way to the canvas by then.
    QMetaObject::invokeMethod(
        this,
        [weak, path, svg] {
            if (weak)
                weak->runAfterCanvasShows([weak, path, svg] {
                    if (weak)
                        weak->refreshRecentThumbnail(path, svg);
                });
        },
        Qt::QueuedConnection);
}

void AppModel::runAfterCanvasShows(std::function<void()> work)
{
    if (shownGeneration_ == ingestGeneration_)
        work();
    else
        afterCanvasShows_.push_back(std::move(work));
}

void AppModel::canvasShowSettled(quint64 generation)
{
    if (generation != ingestGeneration_)
        return; // a newer document is still on its way
    shownGeneration_ = generation;
    if (afterCanvasShows_.empty())
        return;
    // A moment later: the page is still composing the document's first frame.
    constexpr int kAfterFirstFrameMs = 500;
    QTimer::singleShot(kAfterFirstFrameMs, this, [this, generation] {
        if (generation == shownGeneration_ && generation == ingestGeneration_)
            for (std::function<void()>& work : std::exchange(afterCanvasShows_, {}))
                work();
    });
}

void AppModel::refreshRecentThumbnail(const QString& path, const QString& svg)
{
    QPointer<AppModel> weak(this);
    SVGThumbnail::render(makeThumbnailCanvas_, svg, RecentFiles::kThumbnailSize, [weak, path](std::optional<QImage> image) {
        // The entry is looked up when the image is ready: it may have moved or gone.
        if (!weak || !image)
            return;
        auto recents = weak->recents_;
        if (RecentFiles::setThumbnail(recents, path, *image))
            weak->setRecents(std::move(recents));
    });
}

void AppModel::clearRecents()
{
    setRecents({});
    persist();
}

void AppModel::giveRestoredRecentsThumbnails()
{
    const QImage placeholder = SVGThumbnail::placeholder(RecentFiles::kThumbnailSize);
    auto recents = recents_;
    for (RecentFile& recent : recents)
        recent.thumbnail = placeholder;
    setRecents(recents);
    QPointer<AppModel> weak(this);
    // On a later turn, and read only then: a document opened at start goes to the canvas
    // first.
    for (const RecentFile& recent : recents) {
        const QString path = RecentFiles::pathOf(recent.url);
        QMetaObject::invokeMethod(
            this,
            [weak, path] {
                if (!weak)
                    return;
                weak->runAfterCanvasShows([weak, path] {
                    QFile file(path);
                    if (weak && file.open(QIODevice::ReadOnly))
                        weak->refreshRecentThumbnail(path, QString::fromUtf8(file.readAll()));
                });
            },
            Qt::QueuedConnection);
    }
}

} // namespace norv
