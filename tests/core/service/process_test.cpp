// Child processes, detached starts and file replacement through the platform seam.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cerrno>

#include "fake_programs.h"
#include "platform/platform.h"

namespace vorna {
namespace {

using platform::runProgram;
using test::readFile;
using test::ScopedEnv;
using test::TempDir;
using test::writeScript;

// getenv returns null when PATH is unset, and a string must not be built from null, hence the
// fixed fallback.
std::string systemPath() {
    const char* path = std::getenv("PATH");
    return path == nullptr ? "/usr/bin:/bin" : path;
}

class RunProgram : public ::testing::Test {
  protected:
    TempDir dir;
    // Declared after dir because its initialiser uses dir; members are initialised in the order of
    // declaration.
    std::filesystem::path bin = dir / "bin";
    ScopedEnv env;

    // The test's own directory comes first, so its scripts win over system programs of the same
    // name. The system part stays because the scripts themselves call tools such as head and tr.
    void SetUp() override { env.set("PATH", bin.string() + ":" + systemPath()); }
};

TEST_F(RunProgram, MergesOutputAndErrorInTheOrderWritten) {
    writeScript(bin, "talk",
                "printf 'out one\\n'\n"
                "printf 'err one\\n' >&2\n"
                "printf 'out two\\n'\n"
                "printf 'err two\\n' >&2\n");
    // The lines alternate between the two streams, so their order survives only if both are
    // collected together as they are written.
    const auto result = runProgram("talk", "x", "y", true);
    EXPECT_FALSE(result.error);
    EXPECT_EQ(result.output, "out one\nerr one\nout two\nerr two\n");
}

TEST_F(RunProgram, ReportsHowTheChildEnded) {
    struct Case {
        const char* name;
        std::string body;
        std::optional<std::string> error;  // nullopt: success
        std::string output;
    };
    // The error starts with the program and its arguments and then says how the child ended;
    // output written before that is kept. The code 200 must be reported as an exit status,
    // although shells use codes above 128 for deaths by signal.
    const Case cases[] = {
        {"exit code 0", "printf 'fine'\nexit 0\n", std::nullopt, "fine"},
        {"non-zero exit code keeps the output", "printf 'no such service' >&2\nexit 3\n",
         "status a b: exit status 3", "no such service"},
        {"exit code above 127", "exit 200\n", "status a b: exit status 200", ""},
        {"killed by a signal", "printf 'dying\\n'\nkill -9 $$\n",
         "status a b: terminated by signal 9", "dying\n"},
    };
    for (const auto& c : cases) {
        writeScript(bin, "status", c.body);
        const auto result = runProgram("status", "a", "b", true);
        // Stops on a mismatch, because the next lines dereference both optionals when an error is
        // expected.
        ASSERT_EQ(result.error.has_value(), c.error.has_value()) << c.name;
        if (c.error) {
            EXPECT_EQ(result.error->text, *c.error) << c.name;
        }
        EXPECT_EQ(result.output, c.output) << c.name;
    }
}

TEST_F(RunProgram, PassesArgumentsVerbatimWithoutAShell) {
    writeScript(bin, "args",
                "printf '%s\\n' \"$#\"\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done\n");
    // Holds a command substitution, a separator, a wildcard, both kinds of quotes and a backslash.
    // A shell would alter the text and create the file named in it, so the test checks the printed
    // argument and also that the file is absent.
    const std::string tricky = "$(touch " + (dir / "pwned").string() + "); * `id` 'q' \"d\" \\";
    const auto result = runProgram("args", "two words", tricky, true);
    EXPECT_FALSE(result.error);
    EXPECT_EQ(result.output, "2\n[two words]\n[" + tricky + "]\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "pwned"));

    // Empty arguments are still passed on: the script counts 2 and prints two empty pairs of
    // brackets.
    const auto empty = runProgram("args", "", "", true);
    EXPECT_EQ(empty.output, "2\n[]\n[]\n");
}

TEST_F(RunProgram, ReadsOutputLargerThanThePipeHolds) {
    // 256 KiB on each stream: the child blocks unless it is read while it runs.
    writeScript(bin, "flood",
                "head -c 262144 /dev/zero | tr '\\0' a\n"
                "head -c 262144 /dev/zero | tr '\\0' b >&2\n");
    const auto result = runProgram("flood", "x", "y", true);
    EXPECT_FALSE(result.error);
    // 262144 is 256 * 1024. The script finishes the first stream before it starts the second, so
    // all of the a's come before the b's.
    EXPECT_EQ(result.output, std::string(262144, 'a') + std::string(262144, 'b'));
}

TEST_F(RunProgram, GivesTheChildNoInput) {
    writeScript(bin, "reader",
                "if read line; then printf 'read [%s]' \"$line\"; else printf eof; fi\n");
    // The script prints eof only if read fails at once, so the child's input must already be at
    // its end. With the input of the test program itself, read could block or pick up a stray
    // line.
    EXPECT_EQ(runProgram("reader", "x", "y", true).output, "eof");
}

TEST_F(RunProgram, TakesTheFirstExecutableOnPath) {
    const auto second = dir / "second";
    writeScript(second, "which", "printf second\n");
    writeScript(bin, "which", "printf first\n");
    ::chmod((bin / "which").c_str(), 0644);  // not executable: passed over
    const auto third = dir / "third";
    writeScript(third, "which", "printf third\n");
    // The search has to move past the file in bin that cannot be executed, take the one in second
    // and stop there; third holds an equally usable script that must not run.
    env.set("PATH",
            bin.string() + ":" + second.string() + ":" + third.string() + ":" + systemPath());
    EXPECT_EQ(runProgram("which", "x", "y", true).output, "second");
}

TEST_F(RunProgram, NeverLooksInTheWorkingDirectory) {
    // A program beside us, reachable through ".", "", "./bin" and "bin" entries: all skipped.
    writeScript(dir.path(), "local", "printf ran\n");
    writeScript(bin, "local", "printf ran\n");
    // From here both local and bin/local exist relative to the working directory, so following a
    // relative entry would find a script and print "ran".
    test::ScopedWorkingDirectory here(dir.path());
    // An empty PATH entry traditionally stands for the working directory. With the suffix added
    // below, "" yields one such entry in front and ":" yields two.
    for (const std::string entries : {".", "", ":", "bin", "./bin", "bin:.:"}) {
        // Replaces the fixture's PATH for this round, since its absolute bin entry would find the
        // script.
        ScopedEnv onlyRelative;
        onlyRelative.set("PATH", entries + ":/nonexistent");
        const auto result = runProgram("local", "x", "y", true);
        ASSERT_TRUE(result.error) << "PATH=" << entries;
        EXPECT_EQ(result.error->text, "\"local\": executable file not found in PATH");
        EXPECT_EQ(result.output, "");
    }
}

TEST_F(RunProgram, RefusesNamesWithAPathAndUnknownNames) {
    writeScript(bin, "tool", "printf ran\n");
    // A name containing a slash is refused even where the file exists: the second names the script
    // absolutely, the third relative to the working directory set below.
    for (const std::string& name :
         {std::string("./tool"), (bin / "tool").string(), std::string("bin/tool")}) {
        test::ScopedWorkingDirectory here(dir.path());
        const auto result = runProgram(name, "x", "y", true);
        ASSERT_TRUE(result.error) << name;
        EXPECT_EQ(result.output, "") << name;
    }
    const auto missing = runProgram("vorna-no-such-program", "x", "y", true);
    ASSERT_TRUE(missing.error);
    EXPECT_EQ(missing.error->text, "\"vorna-no-such-program\": executable file not found in PATH");
    // An empty name is an error too.
    EXPECT_TRUE(runProgram("", "x", "y", true).error);
}

TEST_F(RunProgram, RefusesArgumentsWithANulByte) {
    writeScript(bin, "tool", "printf ran\n");
    // The length is given explicitly, because a view made from the literal alone would end at the
    // NUL. Program arguments are C strings, so the child could have received only "a".
    const auto result = runProgram("tool", std::string_view("a\0b", 3), "y", true);
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.output, "");
}

TEST(ExecutablePath, IsThisTestProgram) {
    const auto path = platform::executablePath();
    ASSERT_TRUE(path) << path.error().text;
    EXPECT_TRUE(path->is_absolute());
    // Tied to the name of the test binary in the build; renaming that target breaks this check.
    EXPECT_EQ(path->filename(), "service_tests");
    EXPECT_TRUE(std::filesystem::is_regular_file(*path));
}

TEST(StartDetached, StartsTheProgramInTheGivenDirectoryAndLeavesNoChild) {
    TempDir dir;
    const auto work = dir / "work";
    std::filesystem::create_directories(work);
    // Writes under a temporary name and then renames, so once "started" exists its content is
    // complete.
    const auto program =
        writeScript(dir / "bin", "helper", "pwd > started.tmp\nmv started.tmp started\n");

    const auto started = platform::startDetached(program, work);
    ASSERT_TRUE(started) << started.error().text;
    // The started program runs on its own, and its result can only be waited for by polling.
    ASSERT_TRUE(test::eventually([&] { return std::filesystem::exists(work / "started"); }));
    EXPECT_EQ(readFile(work / "started"), work.string() + "\n");

    // The starter was waited for and the program belongs to init: nothing left to reap.
    int status = 0;
    // Cleared so that the value checked below comes from this waitpid. With WNOHANG a child still
    // running would give 0 and a finished one its id; -1 with ECHILD means that this process has
    // no children at all.
    errno = 0;
    EXPECT_EQ(::waitpid(-1, &status, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST(StartDetached, ReportsAProgramOrDirectoryThatCannotBeUsed) {
    TempDir dir;
    const auto program = writeScript(dir.path(), "helper", "touch ran\n");

    // Failures while starting are returned to the caller, and the text names the step that failed:
    // exec here, chdir below.
    const auto noProgram = platform::startDetached(dir / "missing", dir.path());
    ASSERT_FALSE(noProgram);
    EXPECT_NE(noProgram.error().text.find("exec"), std::string::npos) << noProgram.error().text;

    const auto noDirectory = platform::startDetached(program, dir / "missing-dir");
    ASSERT_FALSE(noDirectory);
    EXPECT_NE(noDirectory.error().text.find("chdir"), std::string::npos)
        << noDirectory.error().text;
    EXPECT_FALSE(std::filesystem::exists(dir / "ran"));
}

TEST(ReplaceFile, ReplacesTheTargetAndReportsFailure) {
    TempDir dir;
    test::writeFile(dir / "new", "new content");
    test::writeFile(dir / "old", "old content");
    // A move and not a copy: the source must be gone afterwards.
    ASSERT_TRUE(platform::replaceFile(dir / "new", dir / "old"));
    EXPECT_EQ(readFile(dir / "old"), "new content");
    EXPECT_FALSE(std::filesystem::exists(dir / "new"));

    // Also a target that does not exist yet.
    test::writeFile(dir / "a", "a");
    ASSERT_TRUE(platform::replaceFile(dir / "a", dir / "b"));
    EXPECT_EQ(readFile(dir / "b"), "a");

    // With a missing source the error names that path, and the target keeps the content it had.
    const auto missing = platform::replaceFile(dir / "missing", dir / "old");
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().text.find((dir / "missing").string()), std::string::npos);
    EXPECT_EQ(readFile(dir / "old"), "new content");
}

}  // namespace
}  // namespace vorna
