#pragma once
// An in-memory keychain for tests of the code that keeps secrets; it follows the same
// contract as the Secret Service store (the keychain tests run both against one table).
#include <QMap>

#include <optional>

#include "model/keychain.h"

namespace norv::test {

class InMemoryKeychain final : public KeychainStore {
public:
    std::optional<QString> getString(const QString& account) override
    {
        const auto it = items.constFind(account);
        if (it == items.constEnd())
            return std::nullopt;
        return *it;
    }
    void setString(const QString& value, const QString& account) override
    {
        if (failWrites)
            throw *failWrites;
        items.insert(account, value);
    }
    bool deleteItem(const QString& account) override
    {
        items.remove(account);
        return true;
    }

    QMap<QString, QString> items;              // account → value
    std::optional<KeychainError> failWrites;   // set: every write throws this
};

} // namespace norv::test
