// Getting the user a working copy of the service token: the administrator's print through a
// pkexec stand-in, the plausibility check, the private copy and the refresh afterwards.
#include "core/service/token_copy.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/build_settings.h"
#include "core/service/config_loading.h"
#include "core/service/context.h"
#include "core/service/local_api.h"
#include "fake_programs.h"
#include "support/fake_service.h"

namespace vorna {
namespace {

namespace fs = std::filesystem;
using Ending = platform::AdminTokenRead::Ending;
using test::readFile;
using test::ScopedEnv;
using test::TempDir;
using test::writeFile;
using test::writeScript;
using testing::HasSubstr;
using testing::Not;

// Follows the service token from the administrator's print to a private file in the user's home
// and into ztCtrlInfo. plausibleToken decides whether printed text is a token, writeTokenCopy
// replaces the file, fetchTokenCopy runs the print through pkexec, and reloadToken chooses again
// between the service's file and the copy. The fixture works on temporary homes and puts a folder
// for a scripted pkexec first on PATH. ztCtrlInfo is shared by the whole process, so the fixture
// resets it before and after each test.
constexpr const char* serviceToken = "k3ttq9a7v2c8m1p0z5x4w6y7";

// Uses lstat, so a link would show its own mode and not its target's. The mask drops the file
// type: 0100600 becomes 0600. A missing file leaves the zeroed struct and gives 0, which no check
// here accepts.
mode_t modeOf(const fs::path& path) {
    struct stat info {};
    ::lstat(path.c_str(), &info);
    return info.st_mode & 07777;
}

TEST(PlausibleToken, TakesOneWordOfURLSafeCharactersAroundWhichBlanksAreDropped) {
    struct Case {
        const char* name;
        std::string printed;
        std::optional<std::string> token;
    };
    // In a query, & begins another parameter, # cuts off the rest and %41 reads as A, so such
    // words are refused, not escaped. The nul case passes its length of 7, since a plain literal
    // would end at abc and be accepted. The control case is split because \x01def would be read as
    // one long hex escape. The limit itself is still allowed; one character more is not.
    const Case cases[] = {
        {"plain", "k3ttq9a7v2c8m1p0z5x4w6y7", "k3ttq9a7v2c8m1p0z5x4w6y7"},
        {"line end", "abc123\n", "abc123"},
        {"blanks around", " \t abc123\r\n", "abc123"},
        {"the four marks a query leaves alone", "a-b_c.d~e", "a-b_c.d~e"},
        {"an ampersand", "abc&def", std::nullopt},
        {"a hash", "abc#def", std::nullopt},
        {"a question mark", "abc?def", std::nullopt},
        {"a percent sign", "abc%41def", std::nullopt},
        {"an exclamation mark", "abc!", std::nullopt},
        {"empty", "", std::nullopt},
        {"blanks only", " \n\t", std::nullopt},
        {"two words", "cat: no such file", std::nullopt},
        {"tab inside", "abc\tdef", std::nullopt},
        {"line inside", "abc\ndef", std::nullopt},
        {"control", std::string("abc\x01") + "def", std::nullopt},
        {"nul", std::string("abc\0def", 7), std::nullopt},
        {"not ascii", "t\xc3\xa9st", std::nullopt},
        {"longest", std::string(tokenLengthLimit, 'a'), std::string(tokenLengthLimit, 'a')},
        {"too long", std::string(tokenLengthLimit + 1, 'a'), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plausibleToken(c.printed), c.token) << c.name;
}

// What the administrator's print gives is written as the copy only when the next start, which
// reads that copy, takes it too.
TEST(PlausibleToken, IsWhatTheNextStartTakesFromTheCopy) {
    TempDir dir;
    for (const std::string& printed : std::vector<std::string>{
             "k3ttq9a7v2c8m1p0z5x4w6y7\n", "a&b", "a#b", "a?b", "a%41", "a+b", "a/b", "a=b", "a'b",
             "a\"b", "a\\b", "a:b", "a@b", "a-b_c.d~e", std::string(tokenLengthLimit + 1, 'a'),
             std::string(tokenLengthLimit, 'a')}) {
        SCOPED_TRACE(printed);
        writeFile(dir / "copy", printed);
        // Only acceptance is compared, and no expected outcome is written down: a rule changed in
        // one of the two functions but not in the other fails here.
        EXPECT_EQ(ztLoadAuth(dir / "copy").has_value(), plausibleToken(printed).has_value());
    }
    // A token taken by the last load must not stay in the shared context for later tests.
    ztCtrlInfo.reset();
}

TEST(WriteTokenCopy, WritesAPrivateFileAndReplacesWhatWasThereWithoutFollowingLinks) {
    TempDir dir;
    const fs::path copy = dir / ".zeroTierOneAuthToken";

    ASSERT_TRUE(writeTokenCopy(copy, "first"));
    EXPECT_EQ(readFile(copy), "first");
    EXPECT_EQ(modeOf(copy), 0600u);

    // An old copy that others could read is replaced by a private one.
    ::chmod(copy.c_str(), 0644);
    ASSERT_TRUE(writeTokenCopy(copy, "second"));
    EXPECT_EQ(readFile(copy), "second");
    // Writing into the old file would have kept its 0644.
    EXPECT_EQ(modeOf(copy), 0600u);

    // A link in its place is replaced; the file it pointed to keeps its content.
    const fs::path elsewhere = dir / "elsewhere";
    writeFile(elsewhere, "untouched");
    // create_symlink fails when the name is already taken.
    fs::remove(copy);
    fs::create_symlink(elsewhere, copy);
    ASSERT_TRUE(writeTokenCopy(copy, "third"));
    // Checked apart from the content, because reading through a link would show the same text.
    EXPECT_FALSE(fs::is_symlink(copy));
    EXPECT_EQ(readFile(copy), "third");
    EXPECT_EQ(readFile(elsewhere), "untouched");

    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path()))
        names.push_back(entry.path().filename().string());
    // After three writes only the copy and the link's old target may remain; a temporary file left
    // beside them would show up as a third name.
    EXPECT_THAT(names, testing::UnorderedElementsAre(".zeroTierOneAuthToken", "elsewhere"));

    // A folder that cannot take it: an error, nothing left behind.
    EXPECT_FALSE(writeTokenCopy(dir / "missing" / "copy", "x"));
}

// The service's home with its token file, a user home for the copy, and a pkexec stand-in
// first on PATH that runs what it is given (recording it) or ends as configured.
class TokenFetchTest : public ::testing::Test {
  protected:
    // The scripted pkexec is found first, while /usr/bin and /bin stay on PATH for the tools the
    // scripts call, such as head and tr. The reset leaves the fallback token in place, which the
    // failing cases later expect to find untouched.
    void SetUp() override {
        writeFile(serviceHome / "authtoken.secret", serviceToken);
        fs::create_directories(userHome.path());
        env.set("VORNA_SERVICE_HOME", serviceHome.path().string())
            .set("HOME", userHome.path().string())
            .set("PATH", bin.string() + ":/usr/bin:/bin");
        ztCtrlInfo.reset();
    }
    void TearDown() override { ztCtrlInfo.reset(); }

    // The script first writes its arguments, one to a line, and then runs the body. Each run
    // overwrites the args file, so it shows the last call; when the file is absent, pkexec was not
    // run at all.
    void installPkexec(const std::string& body) {
        writeScript(bin, "pkexec",
                    "printf '%s\\n' \"$@\" > '" + (calls.path() / "args").string() + "'\n" + body);
    }
    std::string pkexecArgs() const { return readFile(calls / "args"); }
    fs::path copyPath() const { return userHome / ".zeroTierOneAuthToken"; }

    TempDir serviceHome;
    TempDir userHome;
    TempDir binDir;
    TempDir calls;
    fs::path bin = binDir.path();
    ScopedEnv env;
};

TEST_F(TokenFetchTest, RunsOnlyTheFixedPrintAndMakesAWorkingPrivateCopy) {
    test::FakeService service;
    service.requireToken(serviceToken);
    service.answer("GET", "/network", 200, test::fixtureText("networks-before-join.json"));
    test::pointAt(ztCtrlInfo, service, "stale-copy-token");
    // Shows that the fake service really checks the token; otherwise the success at the end would
    // prove nothing.
    EXPECT_FALSE(ztCtrl(ReqNetworks));  // refused

    installPkexec("exec \"$@\"\n");
    const TokenFetch fetch = fetchTokenCopy();
    EXPECT_EQ(fetch.ending, Ending::Read);
    ASSERT_FALSE(fetch.error) << fetch.error->text;

    // The expected program is an absolute path, not a bare name that a lookup on PATH could
    // resolve to something else.
    const std::string printer = fs::exists("/usr/bin/cat") ? "/usr/bin/cat" : "/bin/cat";
    // Exactly two lines, the program and the token file: one more argument would add a line and
    // fail.
    EXPECT_EQ(pkexecArgs(), printer + "\n" + (serviceHome / "authtoken.secret").string() + "\n");
    EXPECT_EQ(readFile(copyPath()), serviceToken);
    EXPECT_EQ(modeOf(copyPath()), 0600u);
    // No reload stands in between: the fetch itself puts the new token into the shared context.
    EXPECT_EQ(ztCtrlInfo.token(), serviceToken);
    EXPECT_TRUE(ztCtrl(ReqNetworks));  // the next refresh is let in
}

TEST_F(TokenFetchTest, WritesNothingWhenTheRightsOrThePrintFail) {
    struct Case {
        const char* name;
        std::string pkexecBody;
        Ending ending;
        std::string reason;
    };
    // Exit code 126 means the user dismissed the question and 127 that the rights were refused;
    // other failures are Failed. The 5000 printed bytes exceed the limit of 1024 named in the
    // error. The last case ends as Read but still carries an error, so a caller must look at the
    // error and not only at the ending.
    const Case cases[] = {
        {"dismissed", "echo 'Error executing command as another user: dismissed' >&2; exit 126\n",
         Ending::Cancelled, "dismissed"},
        {"refused",
         "echo 'Error executing command as another user: Not authorized' >&2; exit 127\n",
         Ending::NotAuthorised, "Not authorized"},
        {"print fails", "exec \"$1\" /nonexistent/authtoken.secret\n", Ending::Failed,
         "No such file"},
        {"killed", "kill -9 $$\n", Ending::Failed, "signal 9"},
        {"too long", "head -c 5000 /dev/zero | tr '\\0' a\n", Ending::Failed, "1024 bytes"},
        {"not a token", "echo 'two words'\n", Ending::Read, "does not hold a token"},
    };
    for (const auto& c : cases) {
        installPkexec(c.pkexecBody);
        const TokenFetch fetch = fetchTokenCopy();
        EXPECT_EQ(fetch.ending, c.ending) << c.name;
        ASSERT_TRUE(fetch.error) << c.name;
        EXPECT_THAT(fetch.error->text, HasSubstr(c.reason)) << c.name;
        // The error can repeat what the command wrote, as the dismissed case shows, so it is
        // checked for the token too.
        EXPECT_THAT(fetch.error->text, Not(HasSubstr(serviceToken))) << c.name;
        EXPECT_FALSE(fs::exists(copyPath())) << c.name;
        // Stricter than the line above: a half-written temporary file under another name would be
        // found as well.
        EXPECT_TRUE(fs::is_empty(userHome.path())) << c.name;
        EXPECT_EQ(ztCtrlInfo.token(), build::fallbackToken) << c.name;
    }
}

TEST_F(TokenFetchTest, WithoutPkexecOrWithAStrangeServiceHomeNothingRuns) {
    // With this folder alone on PATH, a pkexec installed on the machine is not found either.
    TempDir emptyBin;
    env.set("PATH", emptyBin.path().string());
    const TokenFetch missing = fetchTokenCopy();
    EXPECT_EQ(missing.ending, Ending::Unavailable);
    EXPECT_FALSE(fs::exists(copyPath()));

    env.set("PATH", bin.string() + ":/usr/bin:/bin");
    installPkexec("exec \"$@\"\n");
    // One path is relative and the other contains a .. step. Both are refused although the second
    // could name an existing folder.
    for (const char* home : {"relative/home", "/var/lib/../lib/zerotier-one"}) {
        env.set("VORNA_SERVICE_HOME", home);
        const TokenFetch fetch = fetchTokenCopy();
        EXPECT_EQ(fetch.ending, Ending::Failed) << home;
        // No args file means the path was refused before the administrator was asked for anything.
        EXPECT_FALSE(fs::exists(calls / "args")) << home;
    }
    EXPECT_FALSE(fs::exists(copyPath()));
}

TEST_F(TokenFetchTest, WithoutAHomeFolderNothingIsAskedForOrWrittenInTheWorkingFolder) {
    installPkexec("exec \"$@\"\n");
    // A copy written to a relative path would land in the working folder, so that folder is made
    // the one the emptiness checks look at.
    test::ScopedWorkingDirectory work(userHome.path());
    for (const bool set : {false, true}) {
        SCOPED_TRACE(set ? "HOME relative" : "HOME unset");
        if (set)
            env.set("HOME", "relative");
        else
            env.unset("HOME");
        const TokenFetch fetch = fetchTokenCopy();
        EXPECT_EQ(fetch.ending, Ending::Unavailable);
        ASSERT_TRUE(fetch.error);
        EXPECT_EQ(fetch.error->text,
                  "HOME is not set to an absolute path: there is no place for "
                  "the user's copy of the service token");
        EXPECT_FALSE(fs::exists(calls / "args"));
        EXPECT_TRUE(fs::is_empty(userHome.path()));
        // Called directly with a good token, since the fetch stops before it gets as far as
        // writing.
        EXPECT_FALSE(installTokenCopy(serviceToken));
        EXPECT_TRUE(fs::is_empty(userHome.path()));
    }
    // Nor is a copy in the working folder taken for the user's.
    env.unset("HOME");
    writeFile(userHome / ".zeroTierOneAuthToken", "working-folder-token");
    // With the service's file gone, the planted copy is the only token left to find, and it must
    // be ignored.
    fs::remove(serviceHome / "authtoken.secret");
    EXPECT_FALSE(ztLoadAuth(serviceHome / "authtoken.secret"));
    EXPECT_EQ(ztCtrlInfo.token(), build::fallbackToken);
}

TEST_F(TokenFetchTest, ReloadReadsTheServiceFileThenTheCopy) {
    ztCtrlInfo.setToken("old");
    // The result has two levels: the outer one says whether a token was found, the inner one
    // whether it differs from the token held. Here old gives way to the service's token, so it is
    // true; the second reload finds the same token and gives false.
    auto changed = reloadToken();
    ASSERT_TRUE(changed);
    EXPECT_TRUE(*changed);
    EXPECT_EQ(ztCtrlInfo.token(), serviceToken);
    changed = reloadToken();
    ASSERT_TRUE(changed);
    EXPECT_FALSE(*changed);

    // While the service's file exists it is the one taken, so it has to go before the copy is
    // read.
    fs::remove(serviceHome / "authtoken.secret");
    writeFile(copyPath(), "copied-by-hand");
    changed = reloadToken();
    ASSERT_TRUE(changed);
    EXPECT_TRUE(*changed);
    EXPECT_EQ(ztCtrlInfo.token(), "copied-by-hand");

    fs::remove(copyPath());
    // Neither file is left, so there is no value at all, which is not the same as an unchanged
    // token.
    EXPECT_FALSE(reloadToken());
    EXPECT_EQ(ztCtrlInfo.token(), "copied-by-hand");  // the last good one stays
}

}  // namespace
}  // namespace vorna
