// Asks the Secret Service whether it is there, then tries to store one value:
//   norv_keychain_probe <account> <value>
// Prints "available" or "unavailable: <reason>", then "stored" or "not stored". The test runs
// it without a reachable D-Bus session to see that nothing falls back to a plain file.
#include <QCoreApplication>

#include <cstdio>

#include "model/keychain.h"

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    QCoreApplication app(argc, argv);
    norv::SecretServiceKeychain store;
    const auto reason = store.unavailableReason();
    std::printf("%s\n", reason ? ("unavailable: " + reason->toStdString()).c_str() : "available");
    try {
        store.setString(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[1]));
        std::printf("stored\n");
    } catch (const norv::KeychainError&) {
        std::printf("not stored\n");
    }
    return 0;
}
