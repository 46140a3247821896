// Screen colour picking through the desktop portal, against a portal of the test's own on a
// private session bus: the colour it answers, a cancelled pick, and a desktop without one.
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QTimer>

#include <gtest/gtest.h>

#include "panel_fixture.h"
#include "ui/inspector/screen_color_picker.h"

using namespace norv;

namespace {

struct PickedColor {
    double r = 0, g = 0, b = 0;
};

QDBusArgument& operator<<(QDBusArgument& argument, const PickedColor& color)
{
    argument.beginStructure();
    argument << color.r << color.g << color.b;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PickedColor& color)
{
    argument.beginStructure();
    argument >> color.r >> color.g >> color.b;
    argument.endStructure();
    return argument;
}

} // namespace

Q_DECLARE_METATYPE(PickedColor)

namespace {

// Answers PickColor like the desktop portal: returns the request path at once, then emits
// Response on it with the configured outcome.
class FakePortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Screenshot")
public:
    explicit FakePortal(QDBusConnection bus) : bus_(std::move(bus)) {}
    uint response = 0;
    PickedColor color;
    int asked = 0;

public slots:
    QDBusObjectPath PickColor(const QString&, const QVariantMap& options, const QDBusMessage& message)
    {
        ++asked;
        QString sender = message.service().mid(1);
        sender.replace(u'.', u'_');
        const QString path = QStringLiteral("/org/freedesktop/portal/desktop/request/") + sender + u'/'
            + options.value(QStringLiteral("handle_token")).toString();
        QTimer::singleShot(0, this, [this, path] {
            QDBusMessage signal = QDBusMessage::createSignal(path, QStringLiteral("org.freedesktop.portal.Request"),
                                                             QStringLiteral("Response"));
            QVariantMap results;
            if (response == 0)
                results.insert(QStringLiteral("color"), QVariant::fromValue(color));
            signal << response << results;
            bus_.send(signal);
        });
        return QDBusObjectPath(path);
    }

private:
    QDBusConnection bus_;
};

bool waitFor(const bool& flag)
{
    return norv::test::waitUntil([&] { return flag; }, test::kLastResortMs);
}

} // namespace

// One test on purpose: the fake portal takes a well-known name on the session bus that
// every test process shares, so a second test asking meanwhile would reach it.
TEST(ScreenColorPicker, WithoutAPortalThePickIsUnavailableWithOneItsColourComesBackAndACancelGivesNothing)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        GTEST_SKIP() << "no session bus";
    qDBusRegisterMetaType<PickedColor>();
    const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
    if (bus.interface()->isServiceRegistered(service))
        GTEST_SKIP() << "a real desktop portal owns the name on this bus";

    // No portal answers: the pick says so.
    bool done = false;
    ScreenColorPicker::Result result;
    makePortalColorPicker()->pickColor([&](const ScreenColorPicker::Result& r) {
        result = r;
        done = true;
    });
    ASSERT_TRUE(waitFor(done));
    EXPECT_TRUE(result.unavailable);
    EXPECT_FALSE(result.color);

    FakePortal portal(bus);
    ASSERT_TRUE(bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal,
                                   QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(bus.registerService(service));

    auto picker = makePortalColorPicker();
    portal.color = PickedColor{1.0, 0.5, 0.0};
    done = false;
    picker->pickColor([&](const ScreenColorPicker::Result& r) {
        result = r;
        done = true;
    });
    ASSERT_TRUE(waitFor(done));
    EXPECT_FALSE(result.unavailable);
    ASSERT_TRUE(result.color);
    EXPECT_NEAR(result.color->redF(), 1.0, 0.01);
    EXPECT_NEAR(result.color->greenF(), 0.5, 0.01);

    portal.response = 1; // the user cancelled
    done = false;
    picker->pickColor([&](const ScreenColorPicker::Result& r) {
        result = r;
        done = true;
    });
    ASSERT_TRUE(waitFor(done));
    EXPECT_FALSE(result.unavailable);
    EXPECT_FALSE(result.color);
    EXPECT_EQ(portal.asked, 2);

    bus.unregisterService(service);
    bus.unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"));
}

#include "screen_color_picker_test.moc"
