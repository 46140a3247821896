#pragma once
// The one line the user sees for a failure. Each module's error type carries its own
// description; this turns any caught error into that line, so callers never list the
// modules' error types one by one.
#include <exception>
#include <string>

namespace norv {

// Implemented by every module error type beside std::exception: the text shown to the user.
class DescribedError {
public:
    virtual ~DescribedError() = default;
    // One line for a toast, status or log, without a trailing full stop.
    virtual std::string userText() const = 0;
};

// A module error's userText(), a file-system error's reason and path, what() of any other
// std::exception, "Unknown error" for anything else (and for no error at all).
std::string errorText(const std::exception_ptr& error);

} // namespace norv
