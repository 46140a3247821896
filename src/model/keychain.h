#pragma once
// Short secrets (the assistant providers' API keys) in the desktop's Secret Service, one item
// per account under the application's fixed service. Values never reach a log or a message.
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace norv {

// A failing keychain call: its status code and the store's own message (which never holds
// the secret).
struct KeychainError {
    std::int32_t status = 0;
    QString message; // empty when the store gave none

    // "Keychain error: " and the message, or "Keychain error: OSStatus <status>" without one.
    QString description() const;
};

// The operations callers need; tests substitute an in-memory store.
class KeychainStore {
public:
    virtual ~KeychainStore() = default;
    // The stored string; nullopt for a missing item and for every failure alike.
    virtual std::optional<QString> getString(const QString& account) = 0;
    // Replaces the account's value or creates its item; throws KeychainError on failure.
    virtual void setString(const QString& value, const QString& account) = 0;
    // True when the item was deleted or did not exist.
    virtual bool deleteItem(const QString& account) = 0;
    // Why no secret can be kept at all (no Secret Service running, access refused); nullopt
    // while the store works. A missing item is no such reason.
    virtual std::optional<QString> unavailableReason() { return std::nullopt; }
};

// The Secret Service through QtKeychain. Each call waits for its job in a local event loop
// that takes no user input, so it needs a QCoreApplication and a thread with an event
// dispatcher. QtKeychain's plaintext fallback is never enabled: without a Secret Service,
// reads give nothing and writes fail.
class SecretServiceKeychain final : public KeychainStore {
public:
    explicit SecretServiceKeychain(QString service = QString(kService));

    inline static constexpr const char* kService = "ai.halvik.norv";

    std::optional<QString> getString(const QString& account) override;
    void setString(const QString& value, const QString& account) override;
    bool deleteItem(const QString& account) override;
    std::optional<QString> unavailableReason() override;

private:
    QString service_;
};

namespace Keychain {
// The application's store (the Secret Service under "ai.halvik.norv").
KeychainStore& standard();
// The same three operations on the application's store.
std::optional<QString> getString(const QString& account);
void setString(const QString& value, const QString& account);
bool deleteItem(const QString& account);
} // namespace Keychain

} // namespace norv
