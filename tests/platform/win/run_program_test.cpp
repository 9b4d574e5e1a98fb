// runProgram with the real CreateProcessW, cmd.exe and the PATH and PATHEXT lookup.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/platform.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "win_test_support.h"

namespace vorna {
namespace {

using platform::runProgram;
using test::copyHelper;
using test::linesOf;
using test::ScopedEnv;
using test::TempDir;
using test::writeFile;
using Lines = std::vector<std::string>;

// Each test has its own temporary directory, and its bin comes first on PATH, so a program put
// there is found before one of the same name further on. The order of the members counts: bin is
// built from dir, and env, declared last, is destroyed while the directory still exists.
class RunProgram : public ::testing::Test {
  protected:
    TempDir dir;
    std::filesystem::path bin = dir / "bin";
    ScopedEnv env;

    void SetUp() override {
        std::filesystem::create_directories(bin);
        // startingPath() runs before set() does, so its cache, filled on the first call, holds
        // PATH without bin. The rest of PATH has to stay, since cmd is looked up there too.
        env.set("PATH", bin.string() + ";" + test::startingPath());
    }
};

TEST_F(RunProgram, CmdMergesOutputAndErrorInTheOrderWritten) {
    // The writes alternate between the two streams. Were each stream collected on its own and then
    // joined, the lines would come as out one, out two, err one, err two.
    const auto result = runProgram(
        "cmd", "/c", "echo out one& echo err one 1>&2& echo out two& echo err two 1>&2", true);
    ASSERT_FALSE(result.error) << result.error->text;
    EXPECT_EQ(linesOf(result.output), (Lines{"out one", "err one", "out two", "err two"}));
}

TEST_F(RunProgram, ReportsAnExitCodeAndKeepsTheOutput) {
    struct Case {
        const char* script;
        std::optional<std::string> error;
        Lines lines;
    };
    // The error text is the program and its two arguments joined by blanks, without quotes, then
    // the code. 1060 does not fit in eight bits: a code cut to one byte would read 36.
    const Case cases[] = {
        {"echo fine& exit 0", std::nullopt, {"fine"}},
        {"echo no such service 1>&2& exit 3",
         "cmd /c echo no such service 1>&2& exit 3: exit status 3",
         {"no such service"}},
        {"exit 1060", "cmd /c exit 1060: exit status 1060", {}},
    };
    for (const auto& c : cases) {
        const auto result = runProgram("cmd", "/c", c.script, true);
        if (c.error) {
            // A fatal check, because the next line dereferences the optional. In the other branch
            // the text is only read when the check has failed, and so when there is an error.
            ASSERT_TRUE(result.error) << c.script;
            EXPECT_EQ(result.error->text, *c.error);
        } else {
            EXPECT_FALSE(result.error) << c.script << ": " << result.error->text;
        }
        EXPECT_EQ(linesOf(result.output), c.lines) << c.script;
    }
}

TEST_F(RunProgram, ArgumentsReachTheChildIntact) {
    copyHelper(bin, "echoargs.exe");
    // The C runtime takes backslashes literally unless a quote follows. So \\server\share can pass
    // as it is, a path with a blank that ends in a backslash needs that one doubled before the
    // closing quote, and a\\"b has to be sent with 2 * 2 + 1 = 5 backslashes. The empty argument
    // needs a pair of quotes or it vanishes.
    const std::string arguments[] = {
        "plain",
        "two words",
        "say \"hi\"",
        "\"",
        "trailing backslash\\",
        "C:\\Program Files\\x\\",
        "\\\\server\\share",
        "a\\\\\"b",
        "tab\there",
        "",
        "网络 ünï",
    };
    for (const auto& argument : arguments) {
        const auto result = runProgram("echoargs", "args", argument, true);
        ASSERT_FALSE(result.error) << argument << ": " << result.error->text;
        // The helper prints from its third argument on, so the mode word is left out. The brackets
        // make blanks and emptiness visible: an empty argument gives "[]", a lost one gives no
        // line at all.
        EXPECT_EQ(result.output, "[" + argument + "]\n") << argument;
    }
}

TEST_F(RunProgram, TakesPathExtensionsFromPathext) {
    // The "@" keeps cmd.exe from printing the command itself, and only %1 is used, so the y passed
    // below does not show.
    writeFile(bin / "tool.cmd", "@echo tool ran with %1\r\n");
    struct Case {
        const char* pathext;  // nullptr: not set
        const char* name;
        bool found;
    };
    // The same tool.cmd lies in bin for every case, so the extension list alone decides whether it
    // is found.
    const Case cases[] = {
        {".COM;.EXE;.BAT;.CMD", "tool", true},
        {".com;.exe;.bat;.cmd", "tool", true},  // PATHEXT's case is not the file's
        {".COM;.EXE", "tool", false},
        {".COM;.EXE", "tool.cmd", false},  // a batch file is run only as PATHEXT allows
        {".COM;.EXE;.CMD", "TOOL.CMD", true},
        {nullptr, "tool", true},  // the system's default list
    };
    for (const auto& c : cases) {
        // Each pass sets or unsets PATHEXT itself, so no case depends on what an earlier one left.
        ScopedEnv local;
        if (c.pathext)
            local.set("PATHEXT", c.pathext);
        else
            local.unset("PATHEXT");
        const auto result = runProgram(c.name, "x", "y", true);
        const std::string label = std::string(c.pathext ? c.pathext : "unset") + " " + c.name;
        if (c.found) {
            ASSERT_FALSE(result.error) << label << ": " << result.error->text;
            EXPECT_EQ(linesOf(result.output), Lines{"tool ran with x"}) << label;
        } else {
            ASSERT_TRUE(result.error) << label;
            EXPECT_NE(result.error->text.find("not found"), std::string::npos)
                << result.error->text;
        }
    }
}

TEST_F(RunProgram, TakesTheFirstDirectoryOnPath) {
    const auto second = dir / "second";
    writeFile(bin / "which.bat", "@echo first\r\n");
    // Plain text under a program's name. A search that tried .EXE in all directories before .BAT
    // would choose this file and fail to start it, so only going directory by directory prints
    // "first".
    writeFile(second / "which.exe", "not run");
    env.set("PATH", bin.string() + ";" + second.string() + ";" + test::startingPath());
    const auto result = runProgram("which", "x", "y", true);
    ASSERT_FALSE(result.error) << result.error->text;
    EXPECT_EQ(linesOf(result.output), Lines{"first"});
}

TEST_F(RunProgram, NeverLooksInTheWorkingDirectory) {
    const auto work = dir / "work";
    // A working program, not a dummy: if it were found it would print "[x]", which the check for
    // empty output would catch.
    copyHelper(work, "localtool.exe");
    writeFile(work / "localbatch.bat", "@echo ran\r\n");
    // Declared in the test, so it ends before the fixture's dir does. Windows does not remove a
    // directory that is some process's working directory.
    test::ScopedWorkingDirectory inWork(work);
    // Empty and relative PATH entries, which would also name the working directory, are skipped.
    env.set("PATH", ";.;work;" + bin.string() + ";" + test::startingPath());
    // Two names need an extension added and one already has it, so both ways of forming the file
    // name are tried.
    for (const char* name : {"localtool", "localtool.exe", "localbatch"}) {
        const auto result = runProgram(name, "args", "x", true);
        ASSERT_TRUE(result.error) << name;
        EXPECT_NE(result.error->text.find("executable file not found in %PATH%"), std::string::npos)
            << result.error->text;
        EXPECT_EQ(result.output, "") << name;
    }
}

TEST_F(RunProgram, RefusesNamesWithAPathAndUnknownNames) {
    copyHelper(bin, "echoargs.exe");
    // The full path names a program that exists, so it is refused for its form and not for a
    // missing file. "C:echoargs" has no separator but still names a place, the current directory
    // of drive C.
    const std::string names[] = {"",
                                 "no-such-program-here",
                                 ".\\echoargs",
                                 "bin\\echoargs",
                                 "bin/echoargs",
                                 (bin / "echoargs.exe").string(),
                                 "C:echoargs"};
    for (const auto& name : names) {
        const auto result = runProgram(name, "args", "x", true);
        ASSERT_TRUE(result.error) << name;
        EXPECT_EQ(result.output, "") << name;
    }
}

TEST_F(RunProgram, BatchFilesGetPlainArgumentsAndRefuseCmdMetacharacters) {
    const auto ran = dir / "ran";
    // The second line leaves a file behind, which shows that the batch file ran even if its output
    // got lost.
    writeFile(bin / "fake.bat", "@echo [%1] [%2]\r\n@echo ran> \"" + ran.string() + "\"\r\n");
    const auto plain = runProgram("fake", "start", "ZeroTierOneService", true);
    ASSERT_FALSE(plain.error) << plain.error->text;
    EXPECT_EQ(linesOf(plain.output), Lines{"[start] [ZeroTierOneService]"});
    // %1 keeps the quotes around an argument. "two words" is quoted for its blank, while x, and
    // start above, must arrive without quotes.
    const auto blank = runProgram("fake", "two words", "x", true);
    ASSERT_FALSE(blank.error) << blank.error->text;
    EXPECT_EQ(linesOf(blank.output), Lines{"[\"two words\"] [x]"});
    // The two runs above made this file, and the last check would find it if it stayed.
    std::filesystem::remove(ran);

    // cmd.exe reads the arguments of a batch file as command text: "&" would begin a second
    // command, %PATH% is replaced even between quotes, a quote ends the quoting and a line break
    // ends the command.
    for (const std::string argument :
         {"a&b", "a|b", "a<b", "a>b", "a^b", "%PATH%", "!x!", "say \"hi\"", "a\r\nb", "a\nb"}) {
        const auto refused = runProgram("fake", "start", argument, true);
        ASSERT_TRUE(refused.error) << argument;
        EXPECT_NE(refused.error->text.find("an argument holds characters a batch file cannot take"),
                  std::string::npos)
            << refused.error->text;
        EXPECT_EQ(refused.output, "") << argument;
    }
    // One check covers the whole loop, since nothing in it removes the file.
    EXPECT_FALSE(std::filesystem::exists(ran));
}

TEST_F(RunProgram, RefusesArgumentsWithANulByte) {
    copyHelper(bin, "echoargs.exe");
    // The length is given because the literal alone would end at the NUL and pass just "a". A
    // Windows command line ends at a NUL too, so a child started with this would print "[a]".
    const auto result = runProgram("echoargs", "args", std::string_view("a\0b", 3), true);
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.output, "");
}

TEST_F(RunProgram, GivesTheChildNoInput) {
    // "set /p" reads a line from standard input; NUL gives it none at once.
    const auto result = runProgram("cmd", "/c", "set /p line=& echo done", true);
    // "done" is printed only once "set /p" has returned. The error is not looked at here, just the
    // output.
    EXPECT_EQ(linesOf(result.output), Lines{"done"});
}

}  // namespace
}  // namespace vorna
