// Any bytes as a design-token file: the importer returns a map or throws its own error;
// every key is a canonical colour and every name is a clean identifier.
#include "fuzz_support.h"
#include "codegen/dtcg_importer.h"
#include "document/canon_hex.h"

#include <cstdint>
#include <string_view>

using namespace norv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)DTCGImporter::sanitizeIdentifier(text);
    CodegenTokenMap tokens;
    try {
        tokens = DTCGImporter::parse(text);
    } catch (const DTCGImporter::ImportError& e) {
        NORV_REQUIRE(!e.description().empty());
        return 0;
    }
    for (const auto& [colour, name] : tokens) {
        NORV_REQUIRE(CanonHex::canonical(colour) == colour);
        // A name is its own clean form.
        NORV_REQUIRE(DTCGImporter::sanitizeIdentifier(name) == name);
    }
    return 0;
}
