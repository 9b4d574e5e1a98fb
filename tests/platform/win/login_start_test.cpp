// Starting at login on Windows: the current user's Run key (of Wine's prefix here) and the marks
// the system's startup settings keep beside it.
#include "platform/login_start.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "core/settings/autostart.h"

namespace vorna {
namespace {

constexpr const wchar_t* kRunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const wchar_t* kApprovedKey =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";

// A name of this test's own, removed on both sides when the test ends.
class LoginStart : public ::testing::Test {
  protected:
    const std::string name = "VORNA test " + std::to_string(::GetCurrentProcessId());
    const std::wstring wideName = std::wstring(name.begin(), name.end());

    void TearDown() override {
        ::RegDeleteKeyValueW(HKEY_CURRENT_USER, kRunKey, wideName.c_str());
        ::RegDeleteKeyValueW(HKEY_CURRENT_USER, kApprovedKey, wideName.c_str());
    }

    // What Task Manager writes when the user switches the entry on (2) or off (3).
    void markAs(unsigned char first) {
        const BYTE mark[12] = {first, 0, 0, 0, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x01};
        ASSERT_EQ(::RegSetKeyValueW(HKEY_CURRENT_USER, kApprovedKey, wideName.c_str(), REG_BINARY,
                                    mark, sizeof mark),
                  ERROR_SUCCESS);
    }
    std::wstring runValue() const {
        wchar_t text[512] = {};
        DWORD size = sizeof text;
        if (::RegGetValueW(HKEY_CURRENT_USER, kRunKey, wideName.c_str(), RRF_RT_REG_SZ, nullptr,
                           text, &size) != ERROR_SUCCESS) {
            return L"<none>";
        }
        return text;
    }
    bool hasMark() const {
        return ::RegGetValueW(HKEY_CURRENT_USER, kApprovedKey, wideName.c_str(), RRF_RT_ANY,
                              nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    }
};

TEST_F(LoginStart, WritesReadsAndRemovesTheRunValue) {
    ASSERT_TRUE(platform::hasLoginStartList());
    const auto none = platform::readLoginStart(name);
    ASSERT_TRUE(none) << none.error().text;
    EXPECT_FALSE(*none);
    EXPECT_TRUE(platform::removeLoginStart(name));  // nothing there: no error

    const std::string command = "\"C:\\Program Files\\VORNA \xE7\x94\xA8\\vorna.exe\"";
    ASSERT_TRUE(platform::writeLoginStart(name, command));
    EXPECT_EQ(runValue(), L"\"C:\\Program Files\\VORNA \u7528\\vorna.exe\"");
    const auto entry = platform::readLoginStart(name);
    ASSERT_TRUE(entry && *entry);
    EXPECT_EQ((*entry)->command, command);
    EXPECT_FALSE((*entry)->switchedOff);

    ASSERT_TRUE(platform::removeLoginStart(name));
    EXPECT_EQ(runValue(), L"<none>");
}

TEST_F(LoginStart, FollowsTheSystemsStartupSettings) {
    const auto autostart = loginListAutostart(name);
    EXPECT_FALSE(autostart->enabled());
    ASSERT_TRUE(autostart->set(true, L"C:\\Program Files\\VORNA\\vorna.exe"));
    EXPECT_EQ(runValue(), L"\"C:\\Program Files\\VORNA\\vorna.exe\"");
    EXPECT_TRUE(autostart->enabled());

    // Switched off and on again in Task Manager: the value stays, the mark decides.
    markAs(3);
    EXPECT_FALSE(autostart->enabled());
    EXPECT_TRUE((*platform::readLoginStart(name))->switchedOff);
    markAs(2);
    EXPECT_TRUE(autostart->enabled());
    markAs(7);
    EXPECT_FALSE(autostart->enabled());

    // Switched on from the tray: the mark that said off goes.
    ASSERT_TRUE(autostart->set(true, L"C:\\VORNA\\vorna.exe"));
    EXPECT_TRUE(autostart->enabled());
    EXPECT_FALSE(hasMark());
    EXPECT_EQ(runValue(), L"\"C:\\VORNA\\vorna.exe\"");

    // Off: nothing of it is left.
    markAs(2);
    ASSERT_TRUE(autostart->set(false, L"C:\\VORNA\\vorna.exe"));
    EXPECT_FALSE(autostart->enabled());
    EXPECT_EQ(runValue(), L"<none>");
    EXPECT_FALSE(hasMark());
}

TEST_F(LoginStart, AValueThatIsNotATextIsNotAnEntryInEffect) {
    const DWORD number = 1;
    ASSERT_EQ(::RegSetKeyValueW(HKEY_CURRENT_USER, kRunKey, wideName.c_str(), REG_DWORD, &number,
                                sizeof number),
              ERROR_SUCCESS);
    EXPECT_FALSE(platform::readLoginStart(name));
    EXPECT_FALSE(loginListAutostart(name)->enabled());
}

}  // namespace
}  // namespace vorna
