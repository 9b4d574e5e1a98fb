// Where the service's files, the saved-networks file and our settings are looked for on Windows.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>

#include "platform/platform.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace vorna {
namespace {

namespace fs = std::filesystem;

TEST(ServiceHomeDir, IsProgramDataUnlessOverridden) {
    struct Case {
        const char* override;  // nullptr: not set
        fs::path home;
    };
    const Case cases[] = {
        {nullptr, L"C:\\ProgramData\\ZeroTier\\One"},
        {"", L"C:\\ProgramData\\ZeroTier\\One"},
        {"D:\\zt home", L"D:\\zt home"},
        {"C:\\服务", L"C:\\\u670D\u52A1"},
    };
    for (const auto& c : cases) {
        // One ScopedEnv per pass: it goes out of scope before the next case sets its own value, so
        // no case sees the one before.
        test::ScopedEnv env;
        if (c.override)
            env.set("VORNA_SERVICE_HOME", c.override);
        else
            env.unset("VORNA_SERVICE_HOME");
        // The native strings are compared because fs::path's own == goes element by element and
        // would take C:/Users for C:\Users.
        EXPECT_EQ(platform::serviceHomeDir().native(), c.home.native())
            << (c.override ? c.override : "unset");
    }
}

TEST(SavedNetworksPath, IsBesideTheRoamingFolderInLocal) {
    struct Case {
        const char* appData;  // nullptr: not set
        fs::path path;
    };
    // The result is the sibling named Local, and must come out right though these folders need not
    // exist. A trailing separator changes nothing, slashes come out as backslashes, and Roaming\..
    // is resolved first: it is AppData, whose sibling is C:\Users\ana\Local. Without a folder the
    // path stays relative, starting at ..\Local.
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
    // Both are asserted first, because a null pointer must not reach the fs::path made from local.
    ASSERT_NE(std::getenv("APPDATA"), nullptr);
    ASSERT_NE(local, nullptr);
    const fs::path want = fs::path(local) / "ZeroTier" / "saved_networks.json";
    const fs::path path = platform::savedNetworksPath("saved_networks.json");
    EXPECT_TRUE(path.is_absolute()) << path;
    // Two steps up from the file lead to the Local folder itself. equivalent asks the file system
    // whether both names lead to the same folder, so their spelling does not matter, but it needs
    // a folder that exists; ZeroTier below it may not.
    EXPECT_TRUE(fs::equivalent(path.parent_path().parent_path(), local)) << path;
    EXPECT_EQ(path.filename(), want.filename());
}

TEST(UserConfigDir, IsInTheRoamingFolder) {
    struct Case {
        const char* appData;  // nullptr: not set
        fs::path folder;
    };
    // Here the folder is taken as it stands and vorna is appended, with one separator whether or
    // not APPDATA ends in one. Unset and empty both leave the relative path vorna.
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

TEST(ProgramStateDir, IsVornaInTheLocalFolderAndHoldsTheTokenCopyAndTheOneCopyLock) {
    struct Case {
        const char* localAppData;  // nullptr: not set
        fs::path folder;
    };
    const Case cases[] = {
        {"C:\\Users\\ana\\AppData\\Local", L"C:\\Users\\ana\\AppData\\Local\\VORNA"},
        {"C:\\Users\\ana\\AppData\\Local\\", L"C:\\Users\\ana\\AppData\\Local\\VORNA"},
        {"D:\\用户\\Local", L"D:\\\u7528\u6237\\Local\\VORNA"},
        {"", L"VORNA"},
        {nullptr, L"VORNA"},
    };
    for (const auto& c : cases) {
        test::ScopedEnv env;
        if (c.localAppData)
            env.set("LOCALAPPDATA", c.localAppData);
        else
            env.unset("LOCALAPPDATA");
        const char* shown = c.localAppData ? c.localAppData : "unset";
        EXPECT_EQ(platform::programStateDir().native(), c.folder.native()) << shown;
        // No copy of the token lands in the working folder.
        const auto copy = platform::userTokenCopyPath();
        // The absolute cases must give a path for the token copy. The last two, where the folder
        // is just VORNA, must give an error that names the variable instead.
        if (c.folder.is_absolute()) {
            ASSERT_TRUE(copy) << shown;
            EXPECT_EQ(copy->native(), (c.folder / L"authtoken.secret").native()) << shown;
        } else {
            ASSERT_FALSE(copy) << shown;
            EXPECT_NE(copy.error().text.find("LOCALAPPDATA"), std::string::npos) << shown;
        }
        // The lock folder is checked in every case: unlike the token copy, it is given even when
        // it is relative.
        EXPECT_EQ(platform::instanceLockFolder()->native(), c.folder.native()) << shown;
    }
}

TEST(MayWrite, AsksTheFolderItselfAndLeavesNothingThere) {
    test::TempDir dir;
    EXPECT_TRUE(platform::mayWrite(dir.path()));
    // Whatever mayWrite does to find out must be undone by the time it returns.
    EXPECT_TRUE(fs::is_empty(dir.path()));
    EXPECT_FALSE(platform::mayWrite(dir / "missing"));
    test::writeFile(dir / "a file", "x");
    EXPECT_FALSE(platform::mayWrite(dir / "a file"));
    // The read-only attribute of a folder does not stop anyone from making files in it.
    fs::create_directories(dir / "read-only");
    ASSERT_TRUE(::SetFileAttributesW((dir / "read-only").c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_TRUE(platform::mayWrite(dir / "read-only"));
    ::SetFileAttributesW((dir / "read-only").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(MayReplace, AFileTheProcessMayNotRemoveIsNotReplaced) {
    test::TempDir dir;
    EXPECT_TRUE(platform::mayReplace(dir / "planet"));  // missing: made by the rename
    test::writeFile(dir / "planet", "roots");
    EXPECT_TRUE(platform::mayReplace(dir / "planet"));
    ASSERT_TRUE(::SetFileAttributesW((dir / "planet").c_str(), FILE_ATTRIBUTE_READONLY));
    // Windows refuses to delete a file that has the read-only attribute, which is why the
    // attribute counts here though it did not for a folder in the test above.
    EXPECT_FALSE(platform::mayReplace(dir / "planet"));
    ::SetFileAttributesW((dir / "planet").c_str(), FILE_ATTRIBUTE_NORMAL);
    fs::create_directories(dir / "folder");
    EXPECT_FALSE(platform::mayReplace(dir / "folder"));
    // Unlike in the first check, the parent folder is missing too, so a rename would have nowhere
    // to put the file.
    EXPECT_FALSE(platform::mayReplace(dir / "missing" / "planet"));
}

TEST(Session, TheKeyNamesThisSessionAndTheToolTipHasWindowsLimit) {
    DWORD session = 0;
    ASSERT_TRUE(::ProcessIdToSessionId(::GetCurrentProcessId(), &session));
    EXPECT_EQ(platform::sessionInstanceKey(), "session-" + std::to_string(session));
    // The notification area's tip field holds 128 wide characters, one of them the terminating
    // null, which leaves 127.
    EXPECT_EQ(platform::trayToolTipLimit(), 127u);
}

TEST(Session, APipeServedByThisUserIsOurs) {
    const std::wstring name =
        L"\\\\.\\pipe\\vorna-peer-test-" + std::to_wstring(::GetCurrentProcessId());
    // The process id in the name keeps runs side by side apart. The server end has to exist before
    // the client opens it, and both belong to this process, so the user at the other end is this
    // one.
    const HANDLE server = ::CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 1,
                                             4096, 4096, 0, nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    const HANDLE client = ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                        OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(client, INVALID_HANDLE_VALUE);
    const auto ours = platform::localServerIsThisUser(reinterpret_cast<intptr_t>(client));
    ASSERT_TRUE(ours) << ours.error().text;
    EXPECT_TRUE(*ours);
    // Not a pipe at all: the system says nothing.
    EXPECT_FALSE(
        platform::localServerIsThisUser(reinterpret_cast<intptr_t>(::GetCurrentProcess())));
    ::CloseHandle(client);
    ::CloseHandle(server);
}

}  // namespace
}  // namespace vorna
