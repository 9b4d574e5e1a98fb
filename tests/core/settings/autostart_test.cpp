// The command line that the system's list of programs started at login keeps for the program.
#include "core/settings/autostart.h"

#include <gtest/gtest.h>

namespace vorna {
namespace {

// A path that can be quoted comes back inside one pair of double quotes with its backslashes left
// single. The result is UTF-8 whatever the path holds: the two Chinese characters are expected as
// the six bytes E7 94 A8 E6 88 B7.
TEST(LoginListCommand, QuotesThePathAndRefusesWhatCannotBeQuoted) {
    struct Case {
        std::filesystem::path executable;
        const char* command;  // nullptr: refused
    };
    const Case cases[] = {
        {u8"C:\\Program Files\\VORNA\\vorna.exe", "\"C:\\Program Files\\VORNA\\vorna.exe\""},
        {u8"C:\\用户\\vorna.exe", "\"C:\\\xE7\x94\xA8\xE6\x88\xB7\\vorna.exe\""},
        {u8"/opt/vorna/bin/vorna", "\"/opt/vorna/bin/vorna\""},
        {u8"C:\\odd\"name\\vorna.exe", nullptr},
        {u8"C:\\line\nbreak\\vorna.exe", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        const auto command = loginListCommand(c.executable);
        // A refused case has no command to compare, so it ends here, before the dereference below
        // that needs a value.
        if (c.command == nullptr) {
            EXPECT_FALSE(command) << *command;
            continue;
        }
        ASSERT_TRUE(command) << command.error().text;
        EXPECT_EQ(*command, c.command);
    }
}

TEST(UserAutostart, EverySystemHereHasAWay) {
    EXPECT_NE(userAutostart(), nullptr);
}

}  // namespace
}  // namespace vorna
