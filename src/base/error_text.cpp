/*
 * Rethrows a stored exception so that the catch clauses can pick its wording by type.
 */
#include "base/error_text.h"

#include <filesystem>

namespace norv {

std::string errorText(const std::exception_ptr& error)
{
    if (!error)
        return "Unknown error";
    try {
        // Order matters: filesystem_error is itself a std::exception, so the general clause must
        // come after it.
        std::rethrow_exception(error);
    } catch (const DescribedError& e) {
        return e.userText();
    } catch (const std::filesystem::filesystem_error& e) {
        return e.code().message() + ": " + e.path1().string();
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Unknown error";
    }
}

} // namespace norv
