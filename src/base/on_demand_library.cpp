#include "base/on_demand_library.h"

#include <dlfcn.h>

namespace norv {

namespace {

std::string loaderMessage(const char* fallback)
{
    const char* message = dlerror();
    return message ? message : fallback;
}

} // namespace

OnDemandLibraryError::OnDemandLibraryError(Kind kind, std::string library, std::string detail)
    : kind_(kind),
      text_(kind == Kind::notLoaded ? "Could not load " + library + ": " + detail
                                    : library + " lacks a function this program needs: " + detail)
{
}

OnDemandLibrary::OnDemandLibrary(const char* soname) : soname_(soname)
{
    // RTLD_NODELETE: never unmapped, even if a handle were closed; RTLD_NOW: a library missing
    // one of its own needs fails here, with the loader's reason, not at the first call.
    handle_ = dlopen(soname, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle_)
        throw OnDemandLibraryError(OnDemandLibraryError::Kind::notLoaded, soname, loaderMessage("not found"));
}

void* OnDemandLibrary::address(const char* name) const
{
    dlerror();
    void* address = dlsym(handle_, name);
    if (!address)
        throw OnDemandLibraryError(OnDemandLibraryError::Kind::missingSymbol, soname_, name);
    return address;
}

} // namespace norv
