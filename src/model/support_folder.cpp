#include "model/support_folder.h"

#include <QStandardPaths>

namespace norv {

QString defaultSupportFolder()
{
    // Built from the generic data folder so an organisation name set by the application
    // never moves the files that earlier runs wrote.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty())
        return {};
    return data + QStringLiteral("/Norv");
}

} // namespace norv
