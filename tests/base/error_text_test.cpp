/*
 * Checks which text errorText() picks for the user from different kinds of thrown values.
 */
#include "base/error_text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace norv {
namespace {

// Its two texts differ, so the test can tell which one was used.
struct ModuleError : std::exception, DescribedError {
    const char* what() const noexcept override { return "Module 7: internal detail"; }
    std::string userText() const override { return "the file is damaged"; }
};

TEST(ErrorText, EachKindOfErrorGivesItsOneLine)
{
    const auto text = [](auto thrown) { return errorText(std::make_exception_ptr(thrown)); };
    // A module error's own text wins over what().
    EXPECT_EQ(text(ModuleError{}), "the file is damaged");
    // The system's reason comes first, then the path; the operation name "open" is left out.
    EXPECT_EQ(text(std::filesystem::filesystem_error("open", std::filesystem::path("/x/y.png"),
                                                     std::make_error_code(std::errc::permission_denied))),
              "Permission denied: /x/y.png");
    EXPECT_EQ(text(std::runtime_error("disk full")), "disk full");
    // An int carries no text and a null pointer holds no exception, so both get the fixed line.
    EXPECT_EQ(text(42), "Unknown error");
    EXPECT_EQ(errorText(nullptr), "Unknown error");
}

} // namespace
} // namespace norv
