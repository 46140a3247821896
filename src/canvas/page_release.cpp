#include "canvas/page_release.h"

#include <QCoreApplication>
#include <QTimer>

#include <vector>

namespace norv {
namespace {

// Touched on the main thread only, like the pages themselves.
std::vector<std::shared_ptr<void>>& waiting()
{
    static auto* owners = new std::vector<std::shared_ptr<void>>;
    return *owners;
}

void releaseWaiting()
{
    // A page going may release further owners: they join a fresh list.
    std::vector<std::shared_ptr<void>> owners;
    owners.swap(waiting());
    owners.clear();
}

} // namespace

void releasePageLater(std::shared_ptr<void> owner)
{
    if (!owner)
        return;
    if (!QCoreApplication::instance()) {
        // The web engine is gone or going: tearing a page down now would crash.
        new std::shared_ptr<void>(std::move(owner));
        return;
    }
    waiting().push_back(std::move(owner));
    // Clean-up routines run latest-added first: moving this one to the front puts it before
    // the web engine's own, which was added when the first page was made.
    qRemovePostRoutine(releaseWaiting);
    qAddPostRoutine(releaseWaiting);
    if (!QCoreApplication::closingDown())
        QTimer::singleShot(0, QCoreApplication::instance(), releaseWaiting);
}

} // namespace norv
