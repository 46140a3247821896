/*
 * Opens libcurl at run time and hands out a table of its functions. The first call to
 * curlLibrary() loads the library, looks up each function and runs libcurl's global set-up; later
 * calls return the same table. A failed load surfaces as AINetworkError.
 */
#include "assistant/engine/curl_library.h"
#include "assistant/engine/http_transport.h"

#include "base/on_demand_library.h"

namespace norv {

const CurlFunctions& curlLibrary()
{
    // A throwing initialiser leaves a function-local static uninitialised, so a failed load is
    // tried afresh on the next call; concurrent first callers wait for one another.
    static const CurlFunctions functions = [] {
        try {
            const OnDemandLibrary library(NORV_CURL_SONAME);
            // Filled by position, so the order must match CurlFunctions: multiAddHandle and
            // multiRemoveHandle share a type, and swapping them would still compile.
            CurlFunctions loaded{
                NORV_LIBRARY_FUNCTION(library, curl_global_init),
                NORV_LIBRARY_FUNCTION(library, curl_easy_init),
                NORV_LIBRARY_FUNCTION(library, curl_easy_setopt),
                NORV_LIBRARY_FUNCTION(library, curl_easy_getinfo),
                NORV_LIBRARY_FUNCTION(library, curl_easy_cleanup),
                NORV_LIBRARY_FUNCTION(library, curl_easy_strerror),
                NORV_LIBRARY_FUNCTION(library, curl_multi_init),
                NORV_LIBRARY_FUNCTION(library, curl_multi_add_handle),
                NORV_LIBRARY_FUNCTION(library, curl_multi_remove_handle),
                NORV_LIBRARY_FUNCTION(library, curl_multi_perform),
                NORV_LIBRARY_FUNCTION(library, curl_multi_poll),
                NORV_LIBRARY_FUNCTION(library, curl_multi_wakeup),
                NORV_LIBRARY_FUNCTION(library, curl_multi_info_read),
                NORV_LIBRARY_FUNCTION(library, curl_multi_cleanup),
                NORV_LIBRARY_FUNCTION(library, curl_slist_append),
                NORV_LIBRARY_FUNCTION(library, curl_slist_free_all),
                NORV_LIBRARY_FUNCTION(library, curl_url),
                NORV_LIBRARY_FUNCTION(library, curl_url_set),
                NORV_LIBRARY_FUNCTION(library, curl_url_cleanup),
            };
            // Once, before any other thread can use the library: this static's initialisation
            // is the one place that runs it.
            loaded.globalInit(CURL_GLOBAL_DEFAULT);
            return loaded;
        } catch (const OnDemandLibraryError& error) {
            throw AINetworkError(AINetworkError::Code::other, error.userText());
        }
    }();
    return functions;
}

} // namespace norv
