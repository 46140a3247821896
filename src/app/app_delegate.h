#pragma once
// Files handed to the application from outside (the command line of this or a second
// launch, the file manager's "open with") wait here until the main window is up, then go
// to the model in arrival order.
#include <QList>
#include <QUrl>

#include <functional>

namespace norv {

class NorvAppDelegate {
public:
    using Handler = std::function<void(const QList<QUrl>&)>;

    // Hands `urls` to the handler, or queues them (oldest first) while there is none.
    void open(const QList<QUrl>& urls);

    // Installs the handler (replacing any earlier one); then the queue, if any, is
    // emptied and replayed to it in one call.
    void attach(Handler handler);

    bool hasHandler() const { return bool(handler_); }
    const QList<QUrl>& pending() const { return pending_; }

private:
    Handler handler_;
    QList<QUrl> pending_;
};

} // namespace norv
