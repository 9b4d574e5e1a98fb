// DLLs opened by name through the Win32 loader.
#include "platform/shared_library.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace vorna::platform {
namespace {

TEST(SharedLibrary, FindsAnExportedFunctionOfASystemDll) {
    const auto library = SharedLibrary::open("kernel32.dll");
    ASSERT_TRUE(library.has_value()) << library.error().text;
    const auto found = library->entryPoint("GetCurrentProcessId");
    ASSERT_TRUE(found.has_value()) << found.error().text;
    // The lookup gives an untyped address. Taking the type from the declaration in windows.h keeps
    // the signature and the calling convention right for the call below.
    const auto processId = reinterpret_cast<decltype(&::GetCurrentProcessId)>(*found);
    EXPECT_EQ(processId(), ::GetCurrentProcessId());

    // The library is open at this point, so the failure belongs to the lookup, and its text names
    // both the function and the DLL.
    const auto missing = library->entryPoint("VornaNoSuchFunction");
    ASSERT_FALSE(missing.has_value());
    EXPECT_TRUE(
        missing.error().text.starts_with("VornaNoSuchFunction is missing from kernel32.dll: "))
        << missing.error().text;
}

TEST(SharedLibrary, AMissingDllIsAnErrorThatNamesIt) {
    const auto library = SharedLibrary::open("vorna-missing.dll");
    ASSERT_FALSE(library.has_value());
    const std::string& text = library.error().text;
    EXPECT_TRUE(text.starts_with("vorna-missing.dll could not be loaded: ")) << text;
    // Longer than the prefix, so some reason follows the colon; its wording is left open.
    EXPECT_GT(text.size(), std::string("vorna-missing.dll could not be loaded: ").size()) << text;
}

TEST(SharedLibrary, ANameWithAFolderIsRefusedWithoutLooking) {
    // The names with a folder end in that of a DLL the first test can open, so it is their form
    // that is refused. The empty name gives a text that begins with the blank before "could".
    for (const char* name :
         {"C:\\Windows\\System32\\kernel32.dll", ".\\kernel32.dll", "sub/kernel32.dll", ""}) {
        const auto library = SharedLibrary::open(name);
        ASSERT_FALSE(library.has_value()) << name;
        EXPECT_EQ(library.error().text,
                  std::string(name) + " could not be loaded: not a bare library name");
    }
}

}  // namespace
}  // namespace vorna::platform
