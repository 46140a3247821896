#pragma once
// The application's version as it presents itself, read once per process.
#include <QString>

namespace norv::AppInfo {

// The application version set at start-up; "dev" when there is none.
const QString& shortVersion();
// "Norv/" followed by shortVersion(): the User-Agent of the application's requests.
const QString& userAgent();

// The rule behind shortVersion(), for any given version text.
QString shortVersionFrom(const QString& applicationVersion);

} // namespace norv::AppInfo
