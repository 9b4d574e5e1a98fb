// Libraries opened by name through the dynamic loader (POSIX).
#include "platform/shared_library.h"

#include <gtest/gtest.h>

#include <cstring>

namespace vorna::platform {
namespace {

// The C library is in every process, so opening it by its soname always succeeds.
constexpr const char* cLibrary = "libc.so.6";

TEST(SharedLibrary, AMissingLibraryIsAnErrorThatNamesIt) {
    const auto library = SharedLibrary::open("libvorna-missing.so.0");
    ASSERT_FALSE(library.has_value());
    const std::string& text = library.error().text;
    EXPECT_TRUE(text.starts_with("libvorna-missing.so.0 could not be loaded: ")) << text;
    // The loader's own reason follows.
    EXPECT_GT(text.size(), std::strlen("libvorna-missing.so.0 could not be loaded: ")) << text;
}

TEST(SharedLibrary, ANameWithAFolderIsRefusedWithoutLooking) {
    for (const char* name :
         {"/usr/lib/x86_64-linux-gnu/libc.so.6", "./libc.so.6", "lib/libc.so.6", ""}) {
        const auto library = SharedLibrary::open(name);
        ASSERT_FALSE(library.has_value()) << name;
        EXPECT_EQ(library.error().text,
                  std::string(name) + " could not be loaded: not a bare library name");
    }
}

TEST(SharedLibrary, FindsAnExportedFunctionAndNamesAMissingOne) {
    const auto library = SharedLibrary::open(cLibrary);
    ASSERT_TRUE(library.has_value()) << library.error().text;
    EXPECT_EQ(library->name(), cLibrary);

    const auto found = library->entryPoint("strlen");
    ASSERT_TRUE(found.has_value()) << found.error().text;
    const auto length = reinterpret_cast<decltype(&std::strlen)>(*found);
    EXPECT_EQ(length("seven c"), 7u);

    const auto missing = library->entryPoint("vorna_no_such_function");
    ASSERT_FALSE(missing.has_value());
    EXPECT_TRUE(
        missing.error().text.starts_with("vorna_no_such_function is missing from libc.so.6: "))
        << missing.error().text;
}

TEST(EntryPointLookup, StopsAtTheFirstMissingEntryAndSaysWhichItWas) {
    const auto library = SharedLibrary::open(cLibrary);
    ASSERT_TRUE(library.has_value()) << library.error().text;
    struct {
        decltype(&std::strlen) length = nullptr;
        decltype(&std::strlen) missing = nullptr;
        decltype(&std::strcmp) compare = nullptr;
    } table;

    EntryPointLookup find(*library);
    find(table.length, "strlen");
    find(table.missing, "vorna_no_such_function");
    find(table.compare, "strcmp");

    ASSERT_FALSE(find.outcome().has_value());
    EXPECT_TRUE(find.outcome().error().text.starts_with("vorna_no_such_function is missing"))
        << find.outcome().error().text;
    EXPECT_NE(table.length, nullptr);
    EXPECT_EQ(table.missing, nullptr);
    EXPECT_EQ(table.compare, nullptr);  // skipped after the failure
}

}  // namespace
}  // namespace vorna::platform
