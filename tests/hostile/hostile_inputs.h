#pragma once
// Generates the hostile inputs of the suite in memory, so no large file is kept in the
// repository: each is made fresh from its name.
#include <string>
#include <vector>

namespace norv::hostile {

struct HostileInput {
    std::string name;
    std::string (*make)();
};

// Hostile SVG documents (entity bombs, declared attribute defaults, deep nesting, 50 MB,
// encodings, use and gradient cycles, numbers that are not finite, huge pixel sizes).
const std::vector<HostileInput>& svgInputs();
// Hostile JSON texts (deep nesting, token names that look like paths, huge numbers).
const std::vector<HostileInput>& jsonInputs();
// The input of this name from either list.
std::string make(const std::string& name);

} // namespace norv::hostile
