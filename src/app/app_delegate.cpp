/*
 * Routes opened URLs to a handler, queueing them until one is attached.
 */
#include "app/app_delegate.h"

namespace norv {

void NorvAppDelegate::open(const QList<QUrl>& urls)
{
    if (handler_) {
        handler_(urls);
        return;
    }
    pending_.append(urls);
}

void NorvAppDelegate::attach(Handler handler)
{
    handler_ = std::move(handler);
    if (!handler_ || pending_.isEmpty())
        return;
    // Emptied before the call, so a handler that re-enters attach() finds nothing to replay.
    const QList<QUrl> taken = std::exchange(pending_, {});
    handler_(taken);
}

} // namespace norv
