#pragma once
// Reads a design-token file in the Design Tokens Community Group format ("$value" and
// "$type", or the older "value" and "type") and tells which token name belongs to which
// colour of the palette.
#include "codegen/codegen_model.h"

#include <cstdint>
#include <string>
#include <string_view>
#include "base/error_text.h"

namespace norv::DTCGImporter {

struct ImportError : std::exception, DescribedError {
    enum class Kind : std::uint8_t { invalidJSON, wrongShape };
    Kind kind = Kind::invalidJSON;

    explicit ImportError(Kind k) : kind(k) {}
    // "tokens.json: not valid JSON" or "tokens.json: missing top-level color group".
    std::string description() const;
    std::string userText() const override { return description(); }
    const char* what() const noexcept override;
    bool operator==(const ImportError& other) const { return kind == other.kind; }
};

// Canonical colour to token name for every colour token of the file (the "color" group
// when there is one, else the whole file). A token is named by its last key, and by as many
// of its groups as it takes to tell apart tokens whose last keys are equal ("red.500" and
// "blue.500" give "red-500" and "blue-500"). A key that cleaning leaves empty (emoji or
// symbols only) is named by its characters' Unicode names, else "token"; names still alike
// take "_2", "_3"…, so no two tokens share a name. Tokens whose path holds control characters or
// text-direction formatting are left out. Throws ImportError (invalidJSON) when the text is
// not JSON or its top level is not an object.
CodegenTokenMap parse(std::string_view text);

// A token's name from its dotted path: the last non-empty part, keeping only Unicode
// letters, marks and numbers, "_" and "-", in lower case.
std::string sanitizeIdentifier(std::string_view path);

} // namespace norv::DTCGImporter
