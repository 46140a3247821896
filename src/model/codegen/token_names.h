#pragma once
// Design-token names as people type them: the clean-up of a typed name and the characters
// that are refused outright because they change how text reads or is laid out (control
// characters, text-direction overrides and isolates), whoever supplies the name.
#include <QString>

#include <optional>

namespace norv::TokenNames {

// A typed name cleaned up: trimmed, only letters, marks and digits of any script, "_" and
// "-" kept, lower-cased; none for none and for a name with nothing left.
std::optional<QString> sanitized(const std::optional<QString>& name);

// True when the name, trimmed of white space and line breaks, holds a control character, a line or paragraph separator, or a
// text-direction mark, embedding, override or isolate.
bool hasRefusedCharacters(const QString& name);

// The line shown when a name is refused.
QString refusedMessage();

} // namespace norv::TokenNames
