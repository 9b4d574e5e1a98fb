// The one child runner of the POSIX platform layer: merged or separate output, standard input,
// the limit on what is kept, and a stop that ends a child which would run on.
#include "platform/posix/child_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

namespace vorna::platform::posix {
namespace {

using namespace std::chrono_literals;

const std::string shell = "/bin/sh";

TEST(RunChild, KeepsOutputAndErrorMergedOrApart) {
    const std::string script = "printf out1; printf err1 >&2; printf out2; exit 3";
    const ChildRun merged = runChild(shell, {"-c", script});
    EXPECT_FALSE(merged.failure);
    EXPECT_EQ(merged.output, "out1err1out2");
    EXPECT_EQ(merged.errorOutput, "");
    EXPECT_EQ(merged.exitCode, 3);

    const ChildRun apart = runChild(shell, {"-c", script}, {.separateErrorOutput = true});
    EXPECT_FALSE(apart.failure);
    EXPECT_EQ(apart.output, "out1out2");
    EXPECT_EQ(apart.errorOutput, "err1");
    EXPECT_EQ(apart.exitCode, 3);
    EXPECT_FALSE(apart.outputTooLarge);
}

TEST(RunChild, StandardInputIsNothingOrTheGivenBytesWhichTheChildCannotChange) {
    const ChildRun none = runChild(shell, {"-c", "wc -c"});
    EXPECT_EQ(none.output, "0\n");

    // Bytes of every value, a NUL among them, more than a pipe's buffer.
    std::string bytes(200'000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7);
    const ChildRun given = runChild(shell, {"-c", "cat"}, {.input = bytes});
    EXPECT_FALSE(given.failure);
    EXPECT_TRUE(given.output == bytes);

    // Reopened by name, as a program given /dev/stdin does, it is the same bytes; a write
    // through it fails, and a second reader still finds them.
    const std::string script =
        "(printf changed > /dev/stdin) 2>/dev/null && echo wrote; cat /dev/stdin; cat /dev/stdin";
    const ChildRun sealed = runChild(shell, {"-c", script}, {.input = "checked"});
    EXPECT_FALSE(sealed.failure);
    EXPECT_EQ(sealed.output, "checkedchecked");
}

TEST(RunChild, CutsEachStreamAtTheLimitAndTheChildEnds) {
    struct Case {
        const char* name;
        const char* script;
        std::string output;
        std::string errorOutput;
        bool tooLarge;
    };
    // `yes` never stops by itself: only the closed pipe ends it.
    const Case cases[] = {
        {"at the limit", "printf 12345; printf abcde >&2", "12345", "abcde", false},
        {"output past it", "printf 123456; printf ab >&2", "12345", "ab", true},
        {"error past it", "printf 12; printf abcdefgh >&2", "12", "abcde", false},
        {"endless output", "yes", "y\ny\ny", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ChildRun run =
            runChild(shell, {"-c", c.script}, {.separateErrorOutput = true, .outputLimit = 5});
        EXPECT_FALSE(run.failure);
        EXPECT_EQ(run.output, c.output);
        EXPECT_EQ(run.errorOutput, c.errorOutput);
        EXPECT_EQ(run.outputTooLarge, c.tooLarge);
    }
}

TEST(RunChild, AStopKillsAndReapsAChildThatWouldRunOn) {
    std::stop_source stop;
    std::jthread asker([&stop] {
        std::this_thread::sleep_for(200ms);
        stop.request_stop();
    });
    const auto started = std::chrono::steady_clock::now();
    const ChildRun run =
        runChild(shell, {"-c", "printf started; exec sleep 60"}, {.stop = stop.get_token()});
    EXPECT_LT(std::chrono::steady_clock::now() - started, 30s);
    ASSERT_TRUE(run.failure);
    EXPECT_EQ(run.failure->text, shell + ": stopped");
    EXPECT_EQ(run.signal, SIGKILL);
    EXPECT_EQ(run.output, "started");

    // Asked before the start, nothing is started at all.
    const ChildRun never = runChild(shell, {"-c", "exit 0"}, {.stop = stop.get_token()});
    ASSERT_TRUE(never.failure);
    EXPECT_EQ(never.failure->text, shell + ": stopped");
    EXPECT_EQ(never.exitCode, -1);
}

TEST(RunChild, FailsWithoutStartingWhatCannotRun) {
    const ChildRun missing = runChild("/nonexistent/program", {});
    ASSERT_TRUE(missing.failure);
    EXPECT_EQ(missing.failure->text.rfind("start /nonexistent/program: ", 0), 0u)
        << missing.failure->text;
    const ChildRun nul = runChild(shell, {std::string("a\0b", 3)});
    ASSERT_TRUE(nul.failure);
    EXPECT_EQ(nul.failure->text, "an argument of /bin/sh holds a NUL byte");
}

}  // namespace
}  // namespace vorna::platform::posix
