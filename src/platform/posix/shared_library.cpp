// Shared libraries through the dynamic loader.
#include "platform/shared_library.h"

#include <dlfcn.h>

namespace vorna::platform {

namespace {

// dlerror's text for the last failure of this thread (the loader keeps one per thread).
std::string loaderReason() {
    const char* reason = ::dlerror();
    return reason != nullptr ? std::string(reason) : std::string("unknown reason");
}

}  // namespace

Result<SharedLibrary> SharedLibrary::open(const std::string& name) {
    // A name with a slash is a path to dlopen, which would bypass the system's library folders.
    if (name.empty() || name.find('/') != std::string::npos)
        return fail(name + " could not be loaded: not a bare library name");
    // RTLD_NOW: a missing function shows here, not as a crash in the middle of a transfer.
    // RTLD_LOCAL: its symbols stay out of the lookups of everything loaded later.
    void* handle = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        return fail(name + " could not be loaded: " + loaderReason());
    return SharedLibrary(handle, name);
}

Result<EntryPoint> SharedLibrary::entryPoint(const char* symbol) const {
    ::dlerror();  // a null address is only a failure when dlerror then has a text
    void* address = ::dlsym(handle_, symbol);
    if (address == nullptr)
        return fail(std::string(symbol) + " is missing from " + name_ + ": " + loaderReason());
    return reinterpret_cast<EntryPoint>(address);
}

}  // namespace vorna::platform
