/*
 * Asks the desktop portal over the session bus for one screen colour and passes the outcome to a
 * callback. The picker sends the PickColor call, while a separate request object waits for the
 * Response signal that carries the colour; the reply to the call itself brings only a request path
 * or an error. Both endings, an error reply and the signal, meet in finish(), which reports once
 * and then disposes of the request object. Without a session bus connection the callback runs at
 * once, before pickColor() returns.
 */
#include "ui/inspector/screen_color_picker.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QRandomGenerator>
#include <QVariantMap>

namespace norv {

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kScreenshot = QStringLiteral("org.freedesktop.portal.Screenshot");
const QString kRequest = QStringLiteral("org.freedesktop.portal.Request");

// Receives the Response signal of one portal request, then deletes itself.
class PortalRequest : public QObject {
    Q_OBJECT
public:
    PortalRequest(QDBusConnection bus, ScreenColorPicker::Done done) : bus_(std::move(bus)), done_(std::move(done)) {}

    // Moves the subscription to another request path. A portal that returns the path already
    // listened on changes nothing here, so no second subscription is made and no signal is lost
    // between two of them.
    void listen(const QString& path)
    {
        if (path == path_)
            return;
        if (!path_.isEmpty())
            bus_.disconnect(kService, path_, kRequest, QStringLiteral("Response"), this,
                            SLOT(response(uint, QVariantMap)));
        path_ = path;
        bus_.connect(kService, path_, kRequest, QStringLiteral("Response"), this, SLOT(response(uint, QVariantMap)));
    }

    void finish(const ScreenColorPicker::Result& result)
    {
        // deleteLater() leaves the object alive until the event loop runs again, so an error reply
        // and a signal can both get here; the flag keeps the callback to a single run.
        if (finished_)
            return;
        finished_ = true;
        if (!path_.isEmpty())
            bus_.disconnect(kService, path_, kRequest, QStringLiteral("Response"), this,
                            SLOT(response(uint, QVariantMap)));
        done_(result);
        deleteLater();
    }

public slots:
    void response(uint code, const QVariantMap& results)
    {
        ScreenColorPicker::Result result;
        // Any other code, or a missing colour, leaves the result empty with `unavailable` false,
        // which callers read as cancelled.
        if (code == 0) {
            const QVariant value = results.value(QStringLiteral("color"));
            double r = 0, g = 0, b = 0;
            bool ok = false;
            // Qt leaves a D-Bus structure wrapped in a QDBusArgument, so the three doubles are
            // read out by hand, in red, green, blue order.
            if (value.canConvert<QDBusArgument>()) {
                const QDBusArgument argument = value.value<QDBusArgument>();
                argument.beginStructure();
                argument >> r >> g >> b;
                argument.endStructure();
                ok = true;
            }
            if (ok)
                result.color = QColor::fromRgbF(float(r), float(g), float(b));
        }
        finish(result);
    }

private:
    QDBusConnection bus_;
    ScreenColorPicker::Done done_;
    QString path_;
    bool finished_ = false;
};

class PortalColorPicker final : public ScreenColorPicker {
public:
    void pickColor(Done done) override
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) {
            done(Result{std::nullopt, true});
            return;
        }
        auto* request = new PortalRequest(bus, std::move(done));
        // Listen on the path the portal will use before asking, so a quick answer is not missed.
        const QString token = QStringLiteral("norv%1").arg(QRandomGenerator::global()->generate());
        // A unique bus name such as ":1.42" becomes "1_42", as the portal does when it builds the
        // request path.
        QString sender = bus.baseService().mid(1);
        sender.replace(u'.', u'_');
        request->listen(kPath + QStringLiteral("/request/") + sender + u'/' + token);

        QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kScreenshot, QStringLiteral("PickColor"));
        QVariantMap options;
        options.insert(QStringLiteral("handle_token"), token);
        call << QString() << options;
        // The ten seconds limit the wait for the method reply only; the user's choice comes later
        // by signal. As a child of the request, the watcher cannot outlive the object its handler
        // uses.
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 10000), request);
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, request, [request](QDBusPendingCallWatcher* w) {
            QDBusPendingReply<QDBusObjectPath> reply = *w;
            w->deleteLater();
            if (reply.isError()) {
                request->finish(Result{std::nullopt, true});
                return;
            }
            // Older portals choose the path themselves.
            request->listen(reply.value().path());
        });
    }
};

} // namespace

QString screenPickerUnavailableMessage()
{
    return QStringLiteral("Picking a color from the screen is not available on this desktop");
}

std::shared_ptr<ScreenColorPicker> makePortalColorPicker()
{
    return std::make_shared<PortalColorPicker>();
}

} // namespace norv

#include "screen_color_picker.moc"
