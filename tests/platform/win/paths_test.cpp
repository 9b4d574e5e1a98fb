// Where the service's files, the saved-networks file and our settings are looked for on Windows.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/platform.h"
#include "support/scoped_env.h"

namespace vorna {
namespace {

namespace fs = std::filesystem;

TEST(ServiceHomeDir, IsProgramDataUnlessOverridden) {
    struct Case {
        const char* override;  // nullptr: not set
        fs::path home;
    };
    // An empty variable counts like one that is not set. In the last case the Han letters are
    // given as narrow text and expected as wide characters, so a wrong decoding would show.
    const Case cases[] = {
        {nullptr, L"C:\\ProgramData\\ZeroTier\\One"},
        {"", L"C:\\ProgramData\\ZeroTier\\One"},
        {"D:\\zt home", L"D:\\zt home"},
        {"C:\\服务", L"C:\\\u670D\u52A1"},
    };
    for (const auto& c : cases) {
        test::ScopedEnv env;
        if (c.override)
            env.set("VORNA_SERVICE_HOME", c.override);
        else
            env.unset("VORNA_SERVICE_HOME");
        // Native strings are compared because equality of paths goes by their elements and would
        // accept a forward slash for a backslash.
        EXPECT_EQ(platform::serviceHomeDir().native(), c.home.native())
            << (c.override ? c.override : "unset");
    }
}

// The results are those of joining the variable with ..\Local and resolving the dots: Roaming
// gives way to Local, whatever the folder above it is called.
TEST(SavedNetworksPath, IsBesideTheRoamingFolderInLocal) {
    struct Case {
        const char* appData;  // nullptr: not set
        fs::path path;
    };
    // A trailing backslash must not count as a folder of its own, and forward slashes come out as
    // backslashes. The value ending in \.. goes up twice, from Roaming to AppData and then to ana.
    // With an empty or unset variable there is nothing to resolve against, so the path stays
    // relative.
    const Case cases[] = {
        {"C:\\Users\\ana\\AppData\\Roaming",
         L"C:\\Users\\ana\\AppData\\Local\\ZeroTier\\saved_networks.json"},
        {"C:\\Users\\ana\\AppData\\Roaming\\",
         L"C:\\Users\\ana\\AppData\\Local\\ZeroTier\\saved_networks.json"},
        {"C:/Users/ana/AppData/Roaming",
         L"C:\\Users\\ana\\AppData\\Local\\ZeroTier\\saved_networks.json"},
        {"D:\\用户\\Roaming", L"D:\\\u7528\u6237\\Local\\ZeroTier\\saved_networks.json"},
        {"\\\\server\\home\\Roaming", L"\\\\server\\home\\Local\\ZeroTier\\saved_networks.json"},
        {"C:\\Roaming", L"C:\\Local\\ZeroTier\\saved_networks.json"},
        {"C:\\Users\\ana\\AppData\\Roaming\\..",
         L"C:\\Users\\ana\\Local\\ZeroTier\\saved_networks.json"},
        {"", L"..\\Local\\ZeroTier\\saved_networks.json"},
        {nullptr, L"..\\Local\\ZeroTier\\saved_networks.json"},
    };
    for (const auto& c : cases) {
        test::ScopedEnv env;
        if (c.appData)
            env.set("APPDATA", c.appData);
        else
            env.unset("APPDATA");
        EXPECT_EQ(platform::savedNetworksPath("saved_networks.json").native(), c.path.native())
            << (c.appData ? c.appData : "unset");
    }
}

TEST(SavedNetworksPath, WithTheSystemsOwnAppDataIsInLocalAppData) {
    // Windows (and Wine) set both for every user: Local is Roaming's sibling.
    const char* local = std::getenv("LOCALAPPDATA");
    // These checks end the test on a missing variable, as a path must not be made from a null
    // pointer.
    ASSERT_NE(std::getenv("APPDATA"), nullptr);
    ASSERT_NE(local, nullptr);
    const fs::path want = fs::path(local) / "ZeroTier" / "saved_networks.json";
    const fs::path path = platform::savedNetworksPath("saved_networks.json");
    EXPECT_TRUE(path.is_absolute()) << path;
    // Going up twice leaves out the file name and the ZeroTier folder, neither of which has to
    // exist. equivalent asks the file system whether both names lead to the same folder, so
    // spelling and letter case do not matter, but that folder must exist.
    EXPECT_TRUE(fs::equivalent(path.parent_path().parent_path(), local)) << path;
    EXPECT_EQ(path.filename(), want.filename());
}

TEST(UserConfigDir, IsInTheRoamingFolder) {
    struct Case {
        const char* appData;  // nullptr: not set
        fs::path folder;
    };
    // The folder is added to the variable's value itself, with no step up as for the saved
    // networks. A trailing backslash is not doubled, and an empty or unset variable leaves the
    // bare relative name.
    const Case cases[] = {
        {"C:\\Users\\ana\\AppData\\Roaming", L"C:\\Users\\ana\\AppData\\Roaming\\vorna"},
        {"C:\\Users\\ana\\AppData\\Roaming\\", L"C:\\Users\\ana\\AppData\\Roaming\\vorna"},
        {"D:\\用户\\Roaming", L"D:\\\u7528\u6237\\Roaming\\vorna"},
        {"\\\\server\\home\\Roaming", L"\\\\server\\home\\Roaming\\vorna"},
        {"", L"vorna"},
        {nullptr, L"vorna"},
    };
    for (const auto& c : cases) {
        test::ScopedEnv env;
        if (c.appData)
            env.set("APPDATA", c.appData);
        else
            env.unset("APPDATA");
        EXPECT_EQ(platform::userConfigDir().native(), c.folder.native())
            << (c.appData ? c.appData : "unset");
    }
}

TEST(UserTokenCopyPath, IsNoneOnWindows) {
    // A result that tests false stands for no path at all, which differs from an error or an empty
    // path.
    EXPECT_FALSE(platform::userTokenCopyPath());
}

}  // namespace
}  // namespace vorna
