#include "model/keychain.h"

#include <QEventLoop>

#include <qt6keychain/keychain.h>

namespace norv {

namespace {

// Runs a job to its end and reports its error code and message. The loop takes no user
// input, so a click cannot start a second keychain call (or anything else) inside this one.
std::pair<QKeychain::Error, QString> runJob(QKeychain::Job& job)
{
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return {job.error(), job.error() == QKeychain::NoError ? QString() : job.errorString()};
}

} // namespace

QString KeychainError::description() const
{
    if (!message.isEmpty())
        return QStringLiteral("Keychain error: ") + message;
    return QStringLiteral("Keychain error: OSStatus ") + QString::number(status);
}

SecretServiceKeychain::SecretServiceKeychain(QString service) : service_(std::move(service)) {}

std::optional<QString> SecretServiceKeychain::getString(const QString& account)
{
    QKeychain::ReadPasswordJob job(service_);
    job.setKey(account);
    if (runJob(job).first != QKeychain::NoError)
        return std::nullopt;
    // Stored as UTF-8 bytes; bytes that are not UTF-8 give no value rather than a mangled key.
    const QByteArray bytes = job.binaryData();
    QString text = QString::fromUtf8(bytes);
    if (text.toUtf8() != bytes)
        return std::nullopt;
    return text;
}

void SecretServiceKeychain::setString(const QString& value, const QString& account)
{
    // The Secret Service replaces an item with the same attributes, so one write both
    // updates an existing item and creates a missing one.
    QKeychain::WritePasswordJob job(service_);
    job.setKey(account);
    job.setTextData(value); // stored as its UTF-8 bytes
    const auto [error, message] = runJob(job);
    if (error != QKeychain::NoError)
        throw KeychainError{static_cast<std::int32_t>(error), message};
}

bool SecretServiceKeychain::deleteItem(const QString& account)
{
    QKeychain::DeletePasswordJob job(service_);
    job.setKey(account);
    const QKeychain::Error error = runJob(job).first;
    return error == QKeychain::NoError || error == QKeychain::EntryNotFound;
}

std::optional<QString> SecretServiceKeychain::unavailableReason()
{
    // A read of an account nobody writes: a working store answers "not found".
    QKeychain::ReadPasswordJob job(service_);
    job.setKey(QStringLiteral("norv.availability-probe"));
    const auto [error, message] = runJob(job);
    if (error == QKeychain::NoError || error == QKeychain::EntryNotFound)
        return std::nullopt;
    return message.isEmpty() ? QStringLiteral("the Secret Service did not answer") : message;
}

namespace Keychain {

KeychainStore& standard()
{
    static SecretServiceKeychain store;
    return store;
}

std::optional<QString> getString(const QString& account)
{
    return standard().getString(account);
}

void setString(const QString& value, const QString& account)
{
    standard().setString(value, account);
}

bool deleteItem(const QString& account)
{
    return standard().deleteItem(account);
}

} // namespace Keychain

} // namespace norv
