// The login entry: where it lives, how the executable is written into it, which entries are in
// effect, and turning it on and off on real files.
#include "core/settings/autostart_entry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace vorna {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::TempDir;
using test::writeFile;

TEST(AutostartEntry, LivesInTheAutostartFolderOfTheEnvironment) {
    test::ScopedEnv env;
    env.set("XDG_CONFIG_HOME", "/cfg").set("HOME", "/home/u");
    EXPECT_EQ(userAutostartFile(), fs::path("/cfg/autostart/org.vorna.Vorna.desktop"));
    env.set("XDG_CONFIG_HOME", "relative");  // not an absolute path: ignored
    EXPECT_EQ(userAutostartFile(), fs::path("/home/u/.config/autostart/org.vorna.Vorna.desktop"));
}

TEST(AutostartEntry, TheExecutableIsOneQuotedArgument) {
    struct Case {
        const char* path;
        const char* exec;
    };
    // What the file holds: the string type's escaping over the Exec key's quoting.
    const Case cases[] = {
        {"/usr/bin/vorna", R"("/usr/bin/vorna")"},
        {"/opt/my apps/vorna", R"("/opt/my apps/vorna")"},
        {"/home/u/100%/vorna", R"("/home/u/100%%/vorna")"},
        {"/home/u/$HOME/`x`/vorna", R"("/home/u/\\$HOME/\\`x\\`/vorna")"},
        {"/home/u/say \"hi\"/vorna", R"("/home/u/say \\"hi\\"/vorna")"},
        {"/home/u/back\\slash/vorna", R"("/home/u/back\\\\slash/vorna")"},
    };
    for (const Case& c : cases) {
        auto exec = desktopExecArgument(c.path);
        ASSERT_TRUE(exec) << c.path;
        EXPECT_EQ(*exec, c.exec) << c.path;
    }
    for (const char* bad : {"", "/home/u/line\nbreak/vorna", "/home/u/tab\t/vorna"})
        EXPECT_FALSE(desktopExecArgument(bad)) << bad;
}

TEST(AutostartEntry, WhetherAnEntryIsInEffect) {
    struct Case {
        const char* text;
        bool enabled;
    };
    const Case cases[] = {
        {"[Desktop Entry]\nExec=vorna\n", true},
        {"[Desktop Entry]\nHidden=false\nX-GNOME-Autostart-enabled=true\n", true},
        {"[Desktop Entry]\nHidden=true\n", false},
        {"[Desktop Entry]\nHidden = true\r\n", false},
        {"[Desktop Entry]\nX-GNOME-Autostart-enabled=false\n", false},
        // Only the main group counts, and a comment is no key.
        {"[Desktop Entry]\nExec=vorna\n[Desktop Action x]\nHidden=true\n", true},
        {"[Desktop Entry]\n# Hidden=true\n", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(autostartEntryEnabled(c.text), c.enabled) << c.text;
}

TEST(AutostartEntry, OnWritesAnEntryInEffectAndOffRemovesIt) {
    TempDir dir;
    const fs::path file = dir / "autostart" / "org.vorna.Vorna.desktop";
    EXPECT_FALSE(autostartEnabled(file));

    ASSERT_TRUE(setAutostart(file, true, "/opt/my apps/vorna"));
    EXPECT_TRUE(autostartEnabled(file));
    const std::string text = readFile(file);
    EXPECT_EQ(text.rfind("[Desktop Entry]\n", 0), 0u) << text;
    EXPECT_NE(text.find("\nExec=\"/opt/my apps/vorna\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nTryExec=/opt/my apps/vorna\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nIcon=org.vorna.Vorna\n"), std::string::npos) << text;
    // Nothing but the entry is left in the folder: the temporary file was renamed.
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()),
              1);

    // An entry the user switched off in the desktop's settings is replaced by one in effect.
    writeFile(file, "[Desktop Entry]\nExec=vorna\nX-GNOME-Autostart-enabled=false\n");
    EXPECT_FALSE(autostartEnabled(file));
    ASSERT_TRUE(setAutostart(file, true, "/usr/bin/vorna"));
    EXPECT_TRUE(autostartEnabled(file));

    ASSERT_TRUE(setAutostart(file, false, "/usr/bin/vorna"));
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(autostartEnabled(file));
    EXPECT_TRUE(setAutostart(file, false, "/usr/bin/vorna"));  // already off
}

TEST(AutostartEntry, AFailedWriteKeepsTheOldEntryAndLeavesNoTemporary) {
    TempDir dir;
    const fs::path folder = dir / "autostart";
    const fs::path file = folder / "org.vorna.Vorna.desktop";
    writeFile(file, "[Desktop Entry]\nExec=old\n");
    EXPECT_FALSE(setAutostart(file, true, "/usr/bin/line\nbreak"));
    EXPECT_EQ(readFile(file), "[Desktop Entry]\nExec=old\n");

    // A folder the user may not write (root ignores the bits: nothing to check then).
    ::chmod(folder.c_str(), 0500);
    if (::access(folder.c_str(), W_OK) != 0) {
        EXPECT_FALSE(setAutostart(file, true, "/usr/bin/vorna"));
        EXPECT_EQ(readFile(file), "[Desktop Entry]\nExec=old\n");
        EXPECT_FALSE(setAutostart(file, false, "/usr/bin/vorna"));
        EXPECT_TRUE(fs::exists(file));
    }
    ::chmod(folder.c_str(), 0700);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace vorna
