#pragma once
// A system library opened when first needed instead of by the dynamic loader at start-up:
// codecs, network stacks and the SVG renderer each map dozens of libraries the window does
// not need to show itself, and a process that never exports an AVIF or talks to a server
// never maps them at all.
#include "base/error_text.h"

#include <cstdint>
#include <exception>
#include <string>

namespace norv {

// Why an on-demand library could not be used.
class OnDemandLibraryError : public std::exception, public DescribedError {
public:
    enum class Kind : std::uint8_t {
        notLoaded,     // the library could not be opened (missing, or one of its own needs)
        missingSymbol, // it opened but lacks a function this build calls
    };

    OnDemandLibraryError(Kind kind, std::string library, std::string detail);
    Kind kind() const { return kind_; }
    // "Could not load libavif.so.15: …" and the like.
    std::string userText() const override { return text_; }
    const char* what() const noexcept override { return text_.c_str(); }

private:
    Kind kind_;
    std::string text_;
};

// An opened library; kept mapped for the life of the process (libraries that register
// types or threads cannot be unloaded safely), so copies are cheap handles.
class OnDemandLibrary {
public:
    // Opens the library by its soname through the loader's usual search; throws
    // OnDemandLibraryError (notLoaded).
    explicit OnDemandLibrary(const char* soname);

    // The function `name`, typed as the declaration `F` from the library's own header;
    // throws OnDemandLibraryError (missingSymbol).
    template <typename F>
    F* function(const char* name) const
    {
        return reinterpret_cast<F*>(address(name));
    }

private:
    void* address(const char* name) const;

    std::string soname_;
    void* handle_;
};

} // namespace norv

// `library`'s function `name`, typed by its declaration in the library's own header.
#define NORV_LIBRARY_FUNCTION(library, name) (library).function<decltype(name)>(#name)
