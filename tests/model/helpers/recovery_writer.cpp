// Writes one recovery snapshot into a folder: norv_recovery_writer <folder> <svg-bytes>.
// A test kills this process while it writes and checks what is left behind.
#include <QCoreApplication>
#include <QDateTime>
#include <QString>

#include "model/session_recovery.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    const qsizetype size = QString::fromLocal8Bit(argv[2]).toLongLong();
    norv::SessionSnapshot snapshot;
    snapshot.svgText = QStringLiteral("<svg>") + QString(size, u'n') + QStringLiteral("</svg>");
    snapshot.timestamp = QDateTime(QDate(2030, 1, 2), QTime(3, 4, 5), Qt::UTC);
    norv::SessionRecovery(QString::fromLocal8Bit(argv[1])).save(snapshot);
    return 0;
}
