/*
 * Scans a style text once from left to right, one piece between semicolons at a time, and builds a
 * new string. Each piece is either copied whole or rebuilt around the value the callback returns.
 */
#include "style_rewriter.h"

#include "base/text_trim.h"

#include <algorithm>

namespace norv::StyleRewriter {

std::string rewriteDeclarations(std::string_view style, const std::vector<std::string_view>& names,
                                const std::function<std::optional<std::string>(std::string_view)>& transform)
{
    std::string out;
    out.reserve(style.size());
    std::size_t start = 0;
    while (true) {
        std::size_t semicolon = style.find(';', start);
        std::string_view piece = style.substr(start, semicolon == std::string_view::npos
                                                         ? std::string_view::npos
                                                         : semicolon - start);
        bool rewritten = false;
        if (std::size_t colon = piece.find(':'); colon != std::string_view::npos) {
            // The lower-cased copy serves the name lookup only; the output takes the property from
            // piece, so "FILL:red" keeps its capitals.
            std::string property(trimSpaceSeparatorsAndTabs(piece.substr(0, colon)));
            for (char& c : property)
                if (c >= 'A' && c <= 'Z')
                    c = static_cast<char>(c - 'A' + 'a');
            if (std::find(names.begin(), names.end(), property) != names.end()) {
                std::string_view raw = piece.substr(colon + 1);
                if (auto replacement = transform(trimSpaceSeparatorsAndTabs(raw))) {
                    // Only the blanks before the value survive a replacement: with "blue"
                    // returned, "fill:  red ;" becomes "fill:  blue;".
                    std::size_t lead = 0;
                    while (lead < raw.size() && (raw[lead] == ' ' || raw[lead] == '\t'))
                        ++lead;
                    out.append(piece.substr(0, colon + 1));
                    out.append(raw.substr(0, lead));
                    out.append(*replacement);
                    rewritten = true;
                }
            }
        }
        if (!rewritten)
            out.append(piece);
        // The last piece ends the loop without a semicolon of its own. For "a:1;" that piece is
        // empty, so the text still ends in exactly one semicolon.
        if (semicolon == std::string_view::npos)
            return out;
        out += ';';
        start = semicolon + 1;
    }
}

} // namespace norv::StyleRewriter
