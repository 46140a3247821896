#pragma once
// Reading an SVG file of a batch or a folder run as UTF-8 text, with the reason a file cannot
// be had in the same few words for every kind of run ("unreadable (Permission denied)", "not
// UTF-8 text"), so the toasts of each group files alike.
#include <optional>
#include <string>

namespace norv {

struct FileText {
    std::optional<std::string> bytes; // the whole file, valid UTF-8
    std::string reason;               // why not, when bytes is absent
};

// The file's bytes when it reads and is valid UTF-8, else why not. Never throws.
FileText readFileText(const std::string& path);

// The reason of a file whose text does not parse: "SVG parse failed".
inline constexpr const char* kParseFailedReason = "SVG parse failed";
// What the window says of a text that does not parse: the reason, ": " and the parser's
// description ("SVG parse failed: [1:2] not well-formed (invalid token)").
inline std::string parseFailedText(const std::string& description)
{
    return std::string(kParseFailedReason) + ": " + description;
}

} // namespace norv
