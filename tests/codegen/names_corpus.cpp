#include "names_corpus.h"

namespace norv::test {

const std::vector<std::string>& awkwardNames()
{
    static const std::vector<std::string> names{
        // Reserved props and names starting with "$"
        "$brand", "$", "$$x", "onClick", "on-click", "size", "tint", "key", "ref", "uid",
        // Object.prototype members and globals
        "__proto__", "toString", "constructor", "valueOf", "hasOwnProperty", "object", "Object", "array", "symbol",
        "promise", "map", "set",
        // Keywords of the languages
        "class", "await", "async", "some", "consume", "object-", "fun", "when", "val", "typealias", "late",
        "required", "_",
        // Inherited members of the Flutter widget and painter
        "createElement", "build", "hashCode", "addListener", "hitTest", "runtimeType",
        // Framework types
        "circle", "rectangle", "label", "link", "list", "menu", "group", "table", "card", "chip", "checkbox",
        "tooltip", "badge", "color", "path", "icons", "tokens",
        // Icon names of real libraries that name a platform type an app module meets
        // (Foundation, SwiftUI, Swift concurrency; Flutter's material, widgets, services, dart:async)
        "calendar", "clock", "timer", "task", "notification", "router", "animation", "brightness", "focus",
        "locale", "bundle", "progress", "duration", "element", "listener", "intent", "action", "route",
        "overlay", "title", "banner", "shadow", "thread", "operation", "predicate", "measurement", "unit",
        "clipboard", "orientation", "stream", "zone", "completer", "gesture", "transition", "toolbar", "keyboard",
        // File names
        "arrow.left", "arrow.left.svg", "con", "NUL", "aux", "com1", "lpt9", "Con", "console",
        // Digits, symbols, emoji and scripts
        "1f3a8", "2fa", "-", "+", "\xE2\x85\xAB", "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA", "\xF0\x9F\x98\x80",
        "\xF0\x9F\x8E\xA8", "x\xC2\xB2",
        "\xE0\xA4\xB9\xE0\xA4\xBF\xE0\xA4\xA8\xE0\xA5\x8D\xE0\xA4\xA6\xE0\xA5\x80", // हिन्दी
        "a\xE2\x80\x8D" "b",                                                        // a, joiner, b
        "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D",                                         // Hebrew
        "caf\xC3\xA9", "cafe\xCC\x81", "Stra\xC3\x9F" "e",
        // Case twins
        "AbCd", "abcd", "ABCD"};
    return names;
}

} // namespace norv::test
