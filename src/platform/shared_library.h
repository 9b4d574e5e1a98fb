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

// A library's table of entry points is written once, as a list macro that calls X(member,
// function) for each entry; these three make from it the table's members, its filling from a
// library loaded by name, and its filling from the library the program is linked with:
//
//   #define FOO_ENTRY_POINTS(X) X(init, foo_init) X(free, foo_free)
//   struct FooApi { FOO_ENTRY_POINTS(VORNA_ENTRY_POINT_MEMBER) };
//   auto loaded = platform::loadEntryPoints<FooApi>("libfoo.so.1", [](auto& lookup, FooApi& api) {
//       FOO_ENTRY_POINTS(VORNA_ENTRY_POINT_LOOKUP) });
//   const FooApi linked{FOO_ENTRY_POINTS(VORNA_ENTRY_POINT_LINKED)};
//
// The function names are never expanded as macros (libcurl defines some of them as
// function-like macros): they stand alone or behind # and &.
#define VORNA_ENTRY_POINT_MEMBER(member, function) decltype(&function) member = nullptr;
#define VORNA_ENTRY_POINT_LOOKUP(member, function) lookup(api.member, #function);
#define VORNA_ENTRY_POINT_LINKED(member, function) .member = &function,

// The table filled by fill(lookup, table) from the library of this bare name, loaded now; fails
// with the loader's error when the library or an entry point is missing.
template <class Table, class Fill>
Result<Table> loadEntryPoints(const std::string& libraryName, const Fill& fill) {
    const auto library = SharedLibrary::open(libraryName);
    if (!library)
        return std::unexpected(library.error());
    Table table;
    EntryPointLookup lookup(*library);
    fill(lookup, table);
    if (!lookup.outcome())
        return std::unexpected(lookup.outcome().error());
    return table;
}

}  // namespace vorna::platform
