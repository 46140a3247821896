// Names and escapes shared by the native targets.
#include "codegen/targets/native_support.h"

#include "codegen/codegen_format.h"
#include "codegen/identifier.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>
#include <vector>

namespace norv::NativeSupport {

std::map<std::string, std::string> androidTokenResourceNames(const CodegenTokenMap& tokenMap)
{
    std::set<std::string> distinct;
    for (const auto& [hex, name] : tokenMap)
        distinct.insert(name);
    std::vector<std::string> names(distinct.begin(), distinct.end());
    std::vector<std::string> snake;
    snake.reserve(names.size());
    for (const auto& n : names) {
        // A dot in a token name separates words ("brand.primary"), it is not an extension.
        std::string spaced = n;
        for (char& c : spaced)
            if (c == '.')
                c = ' ';
        snake.push_back("icon_" + Identifier::codeSnakeCase(spaced, Identifier::Charset::ascii));
    }
    const auto unique = Identifier::uniqued(snake);
    std::map<std::string, std::string> out;
    for (std::size_t i = 0; i < names.size(); ++i)
        out[names[i]] = unique[i];
    return out;
}

std::string androidResourceName(std::string_view basename)
{
    std::string name = Identifier::codeSnakeCase(basename, Identifier::Charset::ascii);
    if (name.empty() || name[0] == '_' || (name[0] >= '0' && name[0] <= '9'))
        name = "ic_" + name;
    while (name.size() > 1 && name.back() == '_' && name[name.size() - 2] == '_')
        name.pop_back();
    return name;
}

std::string xmlEscaped(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r')
                break;
            out += c;
        }
    }
    return out;
}

std::string lowerFirst(std::string_view text)
{
    if (text.empty())
        return {};
    std::size_t len = 1;
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead >= 0xF0)
        len = 4;
    else if (lead >= 0xE0)
        len = 3;
    else if (lead >= 0xC0)
        len = 2;
    len = std::min(len, text.size());
    return unicodeLower(text.substr(0, len)) + std::string(text.substr(len));
}

std::string jsonString(std::string_view text)
{
    return nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace norv::NativeSupport
