// File replacement, the executable's own path and detached starts with the real Win32 calls.
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/platform.h"
#include "support/eventually.h"
#include "support/temp_dir.h"
#include "win_test_support.h"

namespace vorna {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::TempDir;
using test::writeFile;

TEST(ReplaceFile, ReplacesAnExistingTargetOrMakesIt) {
    TempDir dir;
    writeFile(dir / "new", "new content");
    writeFile(dir / "old", "old content");
    // The source comes first and the target second. This is a move, so the source name must be
    // gone afterwards.
    ASSERT_TRUE(platform::replaceFile(dir / "new", dir / "old"));
    EXPECT_EQ(readFile(dir / "old"), "new content");
    EXPECT_FALSE(fs::exists(dir / "new"));

    // No target exists this time, and its name has Han letters and a blank, so the path must reach
    // the system as wide characters.
    writeFile(dir / "a", "a");
    ASSERT_TRUE(platform::replaceFile(dir / "a", dir.path() / L"\u540D\u5B57 b"));
    EXPECT_EQ(readFile(dir.path() / L"\u540D\u5B57 b"), "a");

    // A failed replacement must name the source in its error and leave the earlier target as it
    // was.
    const auto missing = platform::replaceFile(dir / "missing", dir / "old");
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().text.find("missing"), std::string::npos) << missing.error().text;
    EXPECT_EQ(readFile(dir / "old"), "new content");
}

TEST(ReplaceFile, ReportsATargetThatIsADirectory) {
    TempDir dir;
    writeFile(dir / "new", "new");
    fs::create_directories(dir / "target");
    const auto result = platform::replaceFile(dir / "new", dir / "target");
    ASSERT_FALSE(result);
    // rfind with position 0 can match only at the start, so this checks that the text begins with
    // "rename ". The system's reason after it is left open.
    EXPECT_EQ(result.error().text.rfind("rename ", 0), 0u) << result.error().text;
    EXPECT_EQ(readFile(dir / "new"), "new");
}

// A copy of the helper started and kept running until stop appears.
class RunningProgram {
  public:
    RunningProgram(const fs::path& program, const fs::path& stop) {
        // Both paths are quoted so that blanks do not split them into several arguments. The
        // string is not const because CreateProcessW may write into the command line buffer it is
        // given.
        std::wstring commandLine = L"\"" + program.native() + L"\" wait \"" + stop.native() + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        // If the start fails, process_ stays null and the destructor has nothing to end or close.
        if (!::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                              CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process)) {
            ADD_FAILURE() << "CreateProcessW: " << ::GetLastError();
            return;
        }
        ::CloseHandle(process.hThread);
        // From here the object owns the process handle. The thread handle is not needed and is
        // closed at once, which does not affect the running thread.
        process_ = process.hProcess;
    }
    ~RunningProgram() {
        // Termination only begins with the call, so the wait is needed before the program's file
        // can be deleted. For a process that has already ended, the call fails harmlessly and the
        // wait returns at once.
        if (process_ != nullptr) {
            ::TerminateProcess(process_, 9);
            ::WaitForSingleObject(process_, 60000);
            ::CloseHandle(process_);
        }
    }
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    // A timeout of 0 only polls. Without a process the wait fails instead of timing out, so the
    // answer is false.
    bool running() const { return ::WaitForSingleObject(process_, 0) == WAIT_TIMEOUT; }
    // Its exit code once it has ended (within a minute), or -1.
    long exitCode() const {
        DWORD code = 0;
        // The wait must come first, since a process that still runs also has an exit code to
        // report, STILL_ACTIVE (259).
        if (::WaitForSingleObject(process_, 60000) != WAIT_OBJECT_0 ||
            !::GetExitCodeProcess(process_, &code))
            return -1;
        return static_cast<long>(code);
    }

  private:
    HANDLE process_ = nullptr;
};

TEST(ReplaceFile, SwapsTheFileOfARunningExecutableAsTheUpdateDoes) {
    TempDir dir;
    const auto exe = test::copyHelper(dir / "app", "vorna.exe");
    const auto tmp = dir / "app" / "vorna.exe.tmp";
    const auto backup = dir / "app" / "vorna.exe.bk";
    writeFile(tmp, "the newer build");
    // Declared after dir, so it is destroyed first and the process has ended before the folder is
    // cleaned up.
    RunningProgram running(exe, dir / "stop");
    ASSERT_TRUE(running.running());

    // The running executable's file moves aside, then the new one takes its name.
    const auto aside = platform::replaceFile(exe, backup);
    ASSERT_TRUE(aside) << aside.error().text;
    // This works only after the move above: Windows lets the file of a running program be renamed,
    // but not overwritten or deleted.
    const auto in = platform::replaceFile(tmp, exe);
    ASSERT_TRUE(in) << in.error().text;
    EXPECT_EQ(readFile(exe), "the newer build");
    EXPECT_EQ(readFile(backup), readFile(test::helperProgram()));
    EXPECT_TRUE(running.running());

    // The helper waits for this file and then ends with 0. Its end must be seen before the backup
    // is removed, because the backup is still the running program's image until then.
    writeFile(dir / "stop", "");
    EXPECT_EQ(running.exitCode(), 0);
    // Once it has ended, the backup can go, as the next start removes it.
    EXPECT_TRUE(fs::remove(backup));
}

TEST(ExecutablePath, IsThisTestProgram) {
    const auto path = platform::executablePath();
    ASSERT_TRUE(path) << path.error().text;
    EXPECT_TRUE(path->is_absolute()) << *path;
    EXPECT_EQ(path->filename(), "platform_win_tests.exe");
    EXPECT_TRUE(fs::is_regular_file(*path));
}

TEST(StartDetached, StartsTheProgramInTheGivenDirectory) {
    TempDir dir;
    const auto program = test::copyHelper(dir / "bin", "helper.exe");
    // The second folder has Han letters and a blank, to show that the working directory survives
    // both.
    for (const fs::path& work : {dir / "work", dir.path() / L"\u5DE5\u4F5C dir"}) {
        fs::create_directories(work);
        const auto started = platform::startDetached(program, work);
        ASSERT_TRUE(started) << started.error().text;
        // Waited for by its content: under Wine a read right after the name showed has once
        // come back empty.
        ASSERT_TRUE(test::eventually([&] { return !readFile(work / "started").empty(); }));
        // The helper writes its working directory into the file as UTF-8. A u8string has another
        // character type than the text read back, so its bytes are copied into a plain string.
        const std::u8string want = work.u8string();
        EXPECT_EQ(readFile(work / "started"), std::string(want.begin(), want.end()));
    }
}

TEST(StartDetached, ReportsAProgramOrDirectoryThatCannotBeUsed) {
    TempDir dir;
    const auto program = test::copyHelper(dir / "bin", "helper.exe");

    const auto noProgram = platform::startDetached(dir / "missing.exe", dir.path());
    ASSERT_FALSE(noProgram);
    EXPECT_EQ(noProgram.error().text.rfind("start ", 0), 0u) << noProgram.error().text;

    // The program exists here, so only the directory can be at fault, and the error has to name
    // it.
    const auto noDirectory = platform::startDetached(program, dir / "missing-dir");
    ASSERT_FALSE(noDirectory);
    EXPECT_NE(noDirectory.error().text.find("missing-dir"), std::string::npos)
        << noDirectory.error().text;
    EXPECT_FALSE(fs::exists(dir / "missing-dir" / "started"));
}

}  // namespace
}  // namespace vorna
