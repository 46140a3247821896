/*
 * Opens shared libraries at run time, calls a function found by name, and checks the error when
 * the library or the function is missing. It relies on the C library being present as libc.so.6.
 */
#include "base/on_demand_library.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace norv {
namespace {

TEST(OnDemandLibrary, AFunctionOfAnOpenedLibraryIsCalledThroughItsOwnType)
{
    const OnDemandLibrary c("libc.so.6");
    // The type comes from the declaration of strlen, so the call through the pointer is checked
    // like a direct one.
    const auto length = c.function<decltype(std::strlen)>("strlen");
    EXPECT_EQ(length("seven!!"), 7u);
}

TEST(OnDemandLibrary, EachFailureSaysWhatIsMissingAndLeavesTheNextTryOpen)
{
    struct Case {
        const char* soname;
        const char* function;
        OnDemandLibraryError::Kind kind;
        std::string says;
    };
    const Case cases[] = {
        // The loader's own reason follows the name.
        {"libnorv-no-such-library.so.9", nullptr, OnDemandLibraryError::Kind::notLoaded,
         "Could not load libnorv-no-such-library.so.9: libnorv-no-such-library.so.9: cannot open shared object file"},
        {"libc.so.6", "norv_no_such_function", OnDemandLibraryError::Kind::missingSymbol,
         "libc.so.6 lacks a function this program needs: norv_no_such_function"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.soname);
        try {
            const OnDemandLibrary library(c.soname);
            // For the missing library the constructor has already thrown, so its null function
            // name is never used. In the other case the lookup throws.
            library.function<void()>(c.function);
            ADD_FAILURE() << "no error";
        } catch (const OnDemandLibraryError& error) {
            EXPECT_EQ(error.kind(), c.kind);
            // Only the beginning is compared, because the loader's reason may go on after it.
            EXPECT_EQ(error.userText().substr(0, c.says.size()), c.says) << error.userText();
            EXPECT_STREQ(error.what(), error.userText().c_str());
        }
    }
    // A failure is not remembered: the library that exists still opens afterwards.
    const OnDemandLibrary c("libc.so.6");
    EXPECT_NE(c.function<decltype(std::strlen)>("strlen"), nullptr);
}

} // namespace
} // namespace norv
