#pragma once
// The digest that tells the canvas module this build made from any other bytes: of the
// module's loaded bytes (its PT_LOAD segments, which stripping leaves as they are, but for
// where the ELF header says the section headers are). Qt Core
// only: the build computes it with a small tool of its own (tools/canvas_module_digest.cpp).
#include <QByteArray>

#include <string_view>

namespace norv {

class LibraryBytes;

// Lower-case hex of the digest of `bytes`' loaded segments; empty for bytes that are no whole
// shared library (app/library_file.h).
QByteArray canvasModuleDigest(std::string_view bytes);
// The same of a library's bytes read in place (app/library_file.h); empty when they are not
// all there.
QByteArray canvasModuleDigest(const LibraryBytes& bytes);

} // namespace norv
