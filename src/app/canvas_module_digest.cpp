#include "app/canvas_module_digest.h"

#include <QCryptographicHash>

#include "app/library_file.h"

namespace norv {

QByteArray canvasModuleDigest(std::string_view bytes)
{
    if (elfDamage(bytes))
        return {};
    QCryptographicHash hash(QCryptographicHash::Blake2b_256);
    for (const FileRange& range : loadedRanges(bytes))
        hash.addData(QByteArrayView(bytes.data() + range.offset, qsizetype(range.size)));
    return hash.result().toHex();
}

} // namespace norv
