/*
 * Works out the version text and User-Agent once, on first use, and hands out references to the
 * stored strings.
 */
#include "ui/main/app_info.h"

#include <QCoreApplication>

namespace norv::AppInfo {

QString shortVersionFrom(const QString& applicationVersion)
{
    return applicationVersion.isEmpty() ? QStringLiteral("dev") : applicationVersion;
}

const QString& shortVersion()
{
    // A version set on the application after the first call is not picked up.
    static const QString version = shortVersionFrom(QCoreApplication::applicationVersion());
    return version;
}

const QString& userAgent()
{
    static const QString agent = QStringLiteral("Norv/") + shortVersion();
    return agent;
}

} // namespace norv::AppInfo
