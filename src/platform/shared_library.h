#pragma once
// Shared libraries opened while the program runs, for what it needs only at times (libcurl for
// a download, libcrypto for a checksum or a signature): a start then maps none of them, nor the
// libraries they bring. A library once opened stays for the life of the process; libcurl and
// OpenSSL keep global state and handlers that an unload would pull out from under them.
#include <string>
#include <type_traits>
#include <utility>

#include "base/error.h"

namespace vorna::platform {

// The address of an entry point, in the one function pointer type that every other converts
// to and back without a warning.
using EntryPoint = void (*)();

class SharedLibrary {
  public:
    // The library of this bare file name ("libcurl.so.4", "libcurl-x64.dll"), searched for
    // only where the system keeps libraries (on Windows: the system folder and the program's
    // own, never the working directory). A name with a folder in it is refused. Fails with
    // "<name> could not be loaded: <the system's reason>".
    static Result<SharedLibrary> open(const std::string& name);

    // The address of the exported function symbol. Fails with
    // "<symbol> is missing from <name>: <the system's reason>".
    Result<EntryPoint> entryPoint(const char* symbol) const;

    const std::string& name() const { return name_; }

  private:
    SharedLibrary(void* handle, std::string name) : handle_(handle), name_(std::move(name)) {}

    void* handle_;  // never closed
    std::string name_;
};

// Fills a table of typed function pointers from a library, entry by entry: after the first
// missing entry the rest are skipped, and outcome() tells which one it was.
class EntryPointLookup {
  public:
    explicit EntryPointLookup(const SharedLibrary& library) : library_(library) {}

    template <class Function>
    void operator()(Function*& slot, const char* symbol) {
        static_assert(std::is_function_v<Function>, "a table entry is a function pointer");
        if (!outcome_)
            return;
        const auto address = library_.entryPoint(symbol);
        if (!address) {
            outcome_ = std::unexpected(address.error());
            return;
        }
        slot = reinterpret_cast<Function*>(*address);
    }

    const Outcome& outcome() const { return outcome_; }

  private:
    const SharedLibrary& library_;
    Outcome outcome_;
};

}  // namespace vorna::platform
