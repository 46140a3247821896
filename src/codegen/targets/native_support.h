#pragma once
// Names and escapes shared by the native targets (Android, Compose, Flutter, SwiftUI) and
// the token files they refer to.
#include "codegen/codegen_model.h"

#include <map>
#include <string>
#include <string_view>

namespace norv::NativeSupport {

// Android resource name of every token name of the map: "icon_" and the name's ASCII
// snake-case words, so only [a-z0-9_] and never a leading digit; distinct names stay distinct.
std::map<std::string, std::string> androidTokenResourceNames(const CodegenTokenMap& tokenMap);

// Android resource name for an icon's drawable: ASCII snake case, "ic_" in front when the
// name would start with a digit or "_".
std::string androidResourceName(std::string_view basename);

// The text with &, <, >, " and ' written as XML entities; control characters other than
// tab and line breaks are dropped.
std::string xmlEscaped(std::string_view text);

// The text with its first character (a whole UTF-8 sequence) in lower case.
std::string lowerFirst(std::string_view text);

// The text as a JSON string literal (quotes included); invalid UTF-8 is replaced.
std::string jsonString(std::string_view text);

} // namespace norv::NativeSupport
