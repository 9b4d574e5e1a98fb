// Shared libraries (DLLs) through the Win32 loader.
#include "platform/shared_library.h"

#include <windows.h>

#include "platform/win/text_conversion.h"

namespace vorna::platform {

Result<SharedLibrary> SharedLibrary::open(const std::string& name) {
    // A name with a folder is a path to the loader, which would bypass the search set below.
    if (name.empty() || name.find_first_of("/\\:") != std::string::npos)
        return fail(name + " could not be loaded: not a bare library name");
    // Only the system folder and the program's own folder: a DLL of that name in the working
    // directory or on PATH is never picked up.
    HMODULE module =
        ::LoadLibraryExW(win::toWide(name).c_str(), nullptr,
                         LOAD_LIBRARY_SEARCH_SYSTEM32 | LOAD_LIBRARY_SEARCH_APPLICATION_DIR);
    if (module == nullptr)
        return fail(name + " could not be loaded: " + win::systemErrorText(::GetLastError()));
    return SharedLibrary(module, name);
}

Result<EntryPoint> SharedLibrary::entryPoint(const char* symbol) const {
    const FARPROC address = ::GetProcAddress(static_cast<HMODULE>(handle_), symbol);
    if (address == nullptr) {
        return fail(std::string(symbol) + " is missing from " + name_ + ": " +
                    win::systemErrorText(::GetLastError()));
    }
    return reinterpret_cast<EntryPoint>(address);
}

}  // namespace vorna::platform
