#include "app/canvas_module_digest.h"

#include <QCryptographicHash>

#include <elf.h>
#include <link.h>

#include <cstring>

#include "app/library_file.h"

namespace norv {

QByteArray canvasModuleDigest(std::string_view bytes)
{
    return canvasModuleDigest(LibraryBytes(bytes));
}

QByteArray canvasModuleDigest(const LibraryBytes& bytes)
{
    if (elfDamage(bytes))
        return {};
    // The ELF header lies in the first loaded segment, and a strip rewrites where its section
    // headers are (which the loader never reads): those fields count as zero.
    ElfW(Ehdr) header;
    if (!bytes.read(0, &header, sizeof header))
        return {};
    header.e_shoff = 0;
    header.e_shentsize = 0;
    header.e_shnum = 0;
    header.e_shstrndx = 0;
    QCryptographicHash hash(QCryptographicHash::Blake2b_256);
    const auto add = [&hash](std::string_view piece) { hash.addData(QByteArrayView(piece.data(), qsizetype(piece.size()))); };
    for (const FileRange& range : loadedRanges(bytes)) {
        std::uint64_t from = range.offset;
        if (from < sizeof header) {
            const std::uint64_t headerPart = std::min<std::uint64_t>(sizeof header - from, range.size);
            add(std::string_view(reinterpret_cast<const char*>(&header) + from, std::size_t(headerPart)));
            from += headerPart;
        }
        if (!bytes.forEachPiece({from, range.offset + range.size - from}, add))
            return {};
    }
    return hash.result().toHex();
}

} // namespace norv
