// The keychain contract, run against the in-memory fake and the real Secret Service (in the
// private D-Bus session with an unlocked keyring that ./test starts; skipped without one).
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

#include "keychain_fake.h"
#include "event_wait.h"
#include "model/keychain.h"

namespace norv {
namespace {

// The store's own message wins when there is one: status 4 with "Access denied" never shows the 4.
// Only an empty message falls back to the number, as with -25300.
TEST(KeychainErrorTest, DescriptionUsesTheStoresMessageOrTheStatus)
{
    EXPECT_EQ((KeychainError{-25300, QString()}).description(), QStringLiteral("Keychain error: OSStatus -25300"));
    EXPECT_EQ((KeychainError{4, QStringLiteral("Access denied")}).description(),
              QStringLiteral("Keychain error: Access denied"));
}

TEST(KeychainErrorTest, TheApplicationsServiceIsFixed)
{
    EXPECT_STREQ(SecretServiceKeychain::kService, "ai.halvik.norv");
}

// Holds a factory rather than a store, so each test starts with its own instance. The name does
// double duty: it becomes the test name suffix and SetUp compares it to decide whether the
// environment needs checking.
struct StoreKind {
    const char* name;
    std::function<std::unique_ptr<KeychainStore>()> make;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in StoreKind's namespace.
// Without it a failing case would print the parameter as raw bytes.
void PrintTo(const StoreKind& kind, std::ostream* out)
{
    *out << kind.name;
}

class KeychainContractTest : public ::testing::TestWithParam<StoreKind> {
protected:
    void SetUp() override
    {
        // The store must exist before any skip below, because TearDown still runs after a skipped
        // SetUp and dereferences it.
        store = GetParam().make();
        // The fake needs no session, so it leaves here and is never skipped.
        if (std::string(GetParam().name) != "SecretService")
            return;
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            GTEST_SKIP() << "no D-Bus session bus (./test runs these inside dbus-run-session with a keyring)";
        // Reachability: one write and delete of a throwaway item.
        try {
            // Both calls to account() give the same name, since run_ is fixed for the fixture. The
            // name is recorded before the write starts, so TearDown cleans up even if the delete
            // below throws.
            store->setString(QStringLiteral("probe"), account(QStringLiteral("probe")));
            store->deleteItem(account(QStringLiteral("probe")));
        } catch (const KeychainError& error) {
            GTEST_SKIP() << "no usable Secret Service: " << error.description().toStdString();
        }
    }
    void TearDown() override
    {
        // Covers names that were never written or are already deleted, and repeats in the list;
        // this relies on the contract that deleting a missing item succeeds.
        for (const QString& used : used_)
            store->deleteItem(used);
    }

    // An account of this test run only, removed afterwards.
    QString account(const QString& name)
    {
        const QString full = QStringLiteral("norv-test-") + run_ + u'-' + name;
        used_ << full;
        return full;
    }

    std::unique_ptr<KeychainStore> store;

private:
    // A fresh fixture is built for each test, so each one gets its own UUID and cannot meet items
    // left by another test or a parallel run.
    QString run_ = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QStringList used_;
};

TEST_P(KeychainContractTest, AMissingItemReadsAsNothingAndDeletesFine)
{
    const QString never = account(QStringLiteral("never"));
    EXPECT_EQ(store->getString(never), std::nullopt);
    EXPECT_TRUE(store->deleteItem(never));
    EXPECT_EQ(store->getString(never), std::nullopt);
}

// The in-memory fake does not override unavailableReason(), so for it this checks the answer
// inherited from KeychainStore.
TEST_P(KeychainContractTest, AWorkingStoreHasNoUnavailableReasonEvenWithoutItems)
{
    EXPECT_EQ(store->unavailableReason(), std::nullopt);
}

TEST_P(KeychainContractTest, SetCreatesThenReplacesInPlaceAndDeleteRemoves)
{
    const QString key = account(QStringLiteral("provider"));
    const QString other = account(QStringLiteral("other"));
    store->setString(QStringLiteral("sk-first"), key);
    store->setString(QStringLiteral("sk-other"), other);
    EXPECT_EQ(store->getString(key), QStringLiteral("sk-first"));
    store->setString(QStringLiteral("sk-second"), key);
    EXPECT_EQ(store->getString(key), QStringLiteral("sk-second"));
    // One item per account: after one delete nothing of it is left to read.
    EXPECT_TRUE(store->deleteItem(key));
    EXPECT_EQ(store->getString(key), std::nullopt);
    EXPECT_TRUE(store->deleteItem(key));
    // Other accounts are untouched throughout.
    EXPECT_EQ(store->getString(other), QStringLiteral("sk-other"));
}

TEST_P(KeychainContractTest, ValuesRoundTripExactly)
{
    // Each value aims at one way of losing data: characters outside ASCII and a surrogate pair,
    // trimming of outer blanks, escaping of control characters and quotes, and a length limit.
    const QString values[] = {
        QStringLiteral("Schlüssel-ключ-鍵-🔑"),
        QStringLiteral("  spaces kept  "),
        QStringLiteral("line\nbreak\ttab\"quote\\"),
        QString(4096, u'k'),
    };
    int i = 0;
    for (const QString& value : values) {
        // The index is raised here, so the number in a failure message below is one higher than
        // the one in the account name: the first value reports 1.
        const QString key = account(QStringLiteral("value-%1").arg(i++));
        store->setString(value, key);
        EXPECT_EQ(store->getString(key), value) << i;
    }
    // Account names outside ASCII address their own items.
    const QString unicodeAccount = account(QStringLiteral("prövider"));
    store->setString(QStringLiteral("v"), unicodeAccount);
    EXPECT_EQ(store->getString(unicodeAccount), QStringLiteral("v"));
}

// The last argument names the instances, giving for example
// Stores/KeychainContractTest.ValuesRoundTripExactly/InMemory. GoogleTest accepts only unique
// names of letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(
    Stores, KeychainContractTest,
    ::testing::Values(StoreKind{"InMemory", [] { return std::unique_ptr<KeychainStore>(new test::InMemoryKeychain); }},
                      StoreKind{"SecretService",
                                [] { return std::unique_ptr<KeychainStore>(new SecretServiceKeychain); }}),
    [](const ::testing::TestParamInfo<StoreKind>& info) { return std::string(info.param.name); });

TEST(KeychainFakeTest, AFailingWriteThrowsAndKeepsTheOldValue)
{
    test::InMemoryKeychain store;
    store.setString(QStringLiteral("old"), QStringLiteral("a"));
    // Set only after the first write has gone through, so there is an old value that the failed
    // write could have damaged.
    store.failWrites = KeychainError{5, QStringLiteral("No keychain service available")};
    EXPECT_THROW(store.setString(QStringLiteral("new"), QStringLiteral("a")), KeychainError);
    EXPECT_EQ(store.getString(QStringLiteral("a")), QStringLiteral("old"));
}



TEST(SecretServiceKeychainTest, WithoutASecretServiceItSaysWhyAndNothingIsWrittenInPlainText)
{
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The socket path lies in a new, empty folder, so nothing can be listening there.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + home.path() + "/no-bus");
    environment.insert(QStringLiteral("HOME"), home.path());
    // These take precedence over HOME for programs that follow the XDG rules; inherited values
    // could send files outside the folder searched below.
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        environment.insert(QString::fromLatin1(name), home.path() + u'/' + QString::fromLatin1(name));
    QProcess probe;
    probe.setProcessEnvironment(environment);
    probe.start(QStringLiteral(NORV_KEYCHAIN_PROBE), {QStringLiteral("ai.probe"), QStringLiteral("sk-plaintext-canary")});
    ASSERT_TRUE(probe.waitForFinished(norv::test::kLastResortMs));
    const QString out = QString::fromUtf8(probe.readAllStandardOutput());
    EXPECT_TRUE(out.startsWith(QStringLiteral("unavailable: "))) << out.toStdString();
    // Looks for the whole phrase, because "stored" alone also occurs in "not stored".
    EXPECT_TRUE(out.contains(QStringLiteral("not stored"))) << out.toStdString();
    // Hidden files are included, since settings and data often sit under dot names.
    QDirIterator files(home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_FALSE(file.readAll().contains("sk-plaintext-canary")) << file.fileName().toStdString();
    }
}

} // namespace
} // namespace norv
