#include "app/canvas_module_digest.h"

#include <QCryptographicHash>

#include <elf.h>
#include <link.h>

#include <cstring>

#include "app/library_file.h"

namespace norv {

QByteArray canvasModuleDigest(std::string_view bytes)
{
    if (elfDamage(bytes))
        return {};
    // The ELF header lies in the first loaded segment, and a strip rewrites where its section
    // headers are (which the loader never reads): those fields count as zero.
    ElfW(Ehdr) header;
    std::memcpy(&header, bytes.data(), sizeof header);
    header.e_shoff = 0;
    header.e_shentsize = 0;
    header.e_shnum = 0;
    header.e_shstrndx = 0;
    QCryptographicHash hash(QCryptographicHash::Blake2b_256);
    for (const FileRange& range : loadedRanges(bytes)) {
        std::uint64_t from = range.offset;
        if (from < sizeof header) {
            const std::uint64_t headerPart = std::min<std::uint64_t>(sizeof header - from, range.size);
            hash.addData(QByteArrayView(reinterpret_cast<const char*>(&header) + from, qsizetype(headerPart)));
            from += headerPart;
        }
        hash.addData(QByteArrayView(bytes.data() + from, qsizetype(range.offset + range.size - from)));
    }
    return hash.result().toHex();
}

} // namespace norv
