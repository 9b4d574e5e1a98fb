// The administrator's rights on Windows: the consent prompt's endings, the helper that reads the
// service's token or installs its planet file, and the pipe between the two. Wine grants the
// "runas" verb without a prompt, so the helper really runs elevated-in-name here; the prompt
// itself (and its dismissal) only Windows shows.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "core/service/context.h"
#include "core/service/token_copy.h"
#include "platform/platform.h"
#include "platform/win/admin_channel.h"
#include "platform/win/admin_helper.h"
#include "platform/win/child_process.h"
#include "platform/win/elevation.h"
#include "platform/win/service_files.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "win_test_support.h"

namespace vorna {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform::AdminTokenRead;
using platform::win::ElevatedStart;
using test::readFile;
using test::TempDir;
using test::writeFile;

std::wstring quoted(const fs::path& path) {
    return L"\"" + path.native() + L"\"";
}

TEST(Elevation, ThePromptsEndingsAreToldApart) {
    struct Case {
        DWORD code;
        ElevatedStart::Ending ending;
    };
    const Case cases[] = {
        {ERROR_CANCELLED, ElevatedStart::Ending::Cancelled},
        {ERROR_ACCESS_DENIED, ElevatedStart::Ending::NotAuthorised},
        {ERROR_FILE_NOT_FOUND, ElevatedStart::Ending::Failed},
        {ERROR_BAD_EXE_FORMAT, ElevatedStart::Ending::Failed},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::win::elevationEnding(c.code), c.ending) << c.code;
}

TEST(Elevation, StartsTheProgramAndGivesItsExitCodeOrWhyNot) {
    TempDir dir;
    const fs::path net = test::copyHelper(dir.path(), "net.exe");
    writeFile(dir / "exit.txt", "7");
    ElevatedStart started = platform::win::startElevated(net, L"stop \"Some Service\"");
    ASSERT_EQ(started.ending, ElevatedStart::Ending::Started) << started.reason;
    const auto exitCode = platform::win::waitForExit(started.process.get(), 60s);
    ASSERT_TRUE(exitCode) << exitCode.error().text;
    EXPECT_EQ(*exitCode, 7u);
    EXPECT_EQ(readFile(dir / "calls.log"), "net stop Some Service\r\n");

    const ElevatedStart missing = platform::win::startElevated(dir / "missing.exe", L"");
    EXPECT_EQ(missing.ending, ElevatedStart::Ending::Failed);
    EXPECT_EQ(
        missing.reason.rfind("start " + (dir / "missing.exe").string() + " as administrator: ", 0),
        0u)
        << missing.reason;
}

TEST(AdminHelperCommandLine, IsFixed) {
    using platform::win::AdminAction;
    EXPECT_EQ(platform::win::adminParameters(AdminAction::ReadServiceToken),
              L"--vorna-admin read-service-token");
    EXPECT_EQ(platform::win::adminParameters(AdminAction::InstallPlanet),
              L"--vorna-admin install-planet");
    struct Case {
        std::vector<const char*> argv;
        std::optional<AdminAction> action;
    };
    const Case cases[] = {
        {{"vorna.exe", "--vorna-admin", "read-service-token"}, AdminAction::ReadServiceToken},
        {{"vorna.exe", "--vorna-admin", "install-planet"}, AdminAction::InstallPlanet},
        {{"vorna.exe"}, std::nullopt},
        {{"vorna.exe", "--vorna-admin"}, std::nullopt},
        {{"vorna.exe", "--vorna-admin", "install-planet", "C:\\other"}, std::nullopt},
        {{"vorna.exe", "--vorna-admin", "Install-Planet"}, std::nullopt},
        {{"vorna.exe", "--admin", "read-service-token"}, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::win::adminActionOf(static_cast<int>(c.argv.size()), c.argv.data()),
                  c.action)
            << c.argv.size();
        // The program's own entry answers only the helper's command lines.
        EXPECT_EQ(platform::runAdministratorAction(static_cast<int>(c.argv.size()), c.argv.data())
                      .has_value(),
                  c.action.has_value());
    }
}

TEST(AdminChannel, MessagesAreFramedWithTheirLength) {
    EXPECT_EQ(platform::win::framedMessage({'T', "ab"}), std::string("T\x02\0\0\0ab", 7));
    EXPECT_EQ(platform::win::framedMessage({'P', std::string(0x10203, 'x')}).substr(0, 5),
              std::string("P\x03\x02\x01\0", 5));
}

TEST(AdminChannel, AProcessHasOnePipeAndNobodyElseMayTakeItsName) {
    auto first = platform::win::AdminChannelServer::open();
    ASSERT_TRUE(first) << first.error().text;
    const auto second = platform::win::AdminChannelServer::open();
    ASSERT_FALSE(second);
    EXPECT_NE(second.error().text.find("vorna-admin-"), std::string::npos) << second.error().text;
}

// The helper started by this test, on a service folder of its own.
class AdminHelper : public ::testing::Test {
  protected:
    TempDir dir;
    fs::path home = dir / "One";
    fs::path helper = test::helperProgram();

    AdminTokenRead readToken() {
        return platform::win::readTokenThroughHelper(helper, L"admin-token " + quoted(home));
    }
    platform::AdminInstallResult installPlanet(std::string_view content) {
        return platform::win::installThroughHelper(helper, L"admin-planet " + quoted(home),
                                                   content);
    }
    std::vector<fs::path> filesInHome() const {
        std::vector<fs::path> names;
        for (const auto& entry : fs::directory_iterator(home))
            names.push_back(entry.path().filename());
        return names;
    }
};

TEST_F(AdminHelper, HandsTheTokenBack) {
    writeFile(home / "authtoken.secret", "j4hvh5sl6zxoq3cy7b1mzm25\n");
    const AdminTokenRead read = readToken();
    ASSERT_EQ(read.ending, AdminTokenRead::Ending::Read) << read.reason;
    EXPECT_EQ(read.token, "j4hvh5sl6zxoq3cy7b1mzm25\n");
    EXPECT_EQ(read.reason, "");
}

TEST_F(AdminHelper, SaysWhyWhenTheTokenFileIsNotOneToRead) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        const char* says;
    };
    const Case cases[] = {
        {"missing", [](const fs::path&) {}, "open "},
        {"too large", [](const fs::path& file) { writeFile(file, std::string(1025, 'a')); },
         "larger than 1024 bytes"},
        {"a folder", [](const fs::path& file) { fs::create_directories(file); }, "open "},
        // A second name of some other file, which the administrator may read and the user not.
        {"a hard link",
         [](const fs::path& file) {
             writeFile(file.parent_path() / "elsewhere", "secret of someone else");
             ASSERT_TRUE(::CreateHardLinkW(file.c_str(), (file.parent_path() / "elsewhere").c_str(),
                                           nullptr));
         },
         "the file has other names too"},
    };
    for (const auto& c : cases) {
        fs::remove_all(home);
        fs::create_directories(home);
        c.make(home / "authtoken.secret");
        const AdminTokenRead read = readToken();
        EXPECT_EQ(read.ending, AdminTokenRead::Ending::Failed) << c.name;
        EXPECT_EQ(read.token, "") << c.name;
        EXPECT_NE(read.reason.find(c.says), std::string::npos) << c.name << ": " << read.reason;
        EXPECT_EQ(read.reason.find("secret of"), std::string::npos) << c.name;
    }
}

TEST_F(AdminHelper, InstallsThePlanetInPlaceAndLeavesNothingElse) {
    writeFile(home / "planet", "old roots");
    const auto installed = installPlanet(std::string("new\0roots", 9));
    ASSERT_FALSE(installed.error) << installed.error->text;
    EXPECT_FALSE(installed.refused);
    EXPECT_EQ(readFile(home / "planet"), std::string("new\0roots", 9));
    EXPECT_EQ(filesInHome(), std::vector<fs::path>{"planet"});

    // Into a service folder that has none yet.
    fs::remove(home / "planet");
    ASSERT_FALSE(installPlanet("first roots").error);
    EXPECT_EQ(readFile(home / "planet"), "first roots");
}

TEST_F(AdminHelper, AFailedInstallSaysWhyAndChangesNothing) {
    fs::create_directories(home / "planet");  // a folder where the file should be
    const auto inPlaceOfAFolder = installPlanet("roots");
    ASSERT_TRUE(inPlaceOfAFolder.error);
    EXPECT_FALSE(inPlaceOfAFolder.refused);
    EXPECT_NE(inPlaceOfAFolder.error->text.find("rename "), std::string::npos)
        << inPlaceOfAFolder.error->text;
    EXPECT_EQ(filesInHome(), std::vector<fs::path>{"planet"});

    fs::remove(home / "planet");
    writeFile(home / "planet", "old roots");
    const auto empty = installPlanet("");
    ASSERT_TRUE(empty.error);
    EXPECT_EQ(empty.error->text, "an empty planet file is not installed");
    EXPECT_EQ(readFile(home / "planet"), "old roots");

    const auto tooLarge = installPlanet(std::string(platform::win::kAdminInstallLimit + 1, 'x'));
    ASSERT_TRUE(tooLarge.error);
    EXPECT_EQ(readFile(home / "planet"), "old roots");
    EXPECT_EQ(filesInHome(), std::vector<fs::path>{"planet"});
}

TEST_F(AdminHelper, AHelperThatDoesNotDoTheAskedActionIsAFailure) {
    fs::create_directories(home);
    writeFile(home / "authtoken.secret", "token");
    struct Case {
        const char* name;
        std::wstring parameters;
        const char* says;
    };
    const Case cases[] = {
        // Started for the other action: it refuses the request.
        {"the other action", L"admin-planet " + quoted(home), "does not match"},
        // Never connects and ends.
        {"no helper at all", L"args x", "ended with exit code 0"},
    };
    for (const auto& c : cases) {
        const AdminTokenRead read = platform::win::readTokenThroughHelper(helper, c.parameters);
        EXPECT_EQ(read.ending, AdminTokenRead::Ending::Failed) << c.name;
        EXPECT_EQ(read.token, "") << c.name;
        EXPECT_NE(read.reason.find(c.says), std::string::npos) << c.name << ": " << read.reason;
    }
    const auto noHelper = platform::win::installThroughHelper(dir / "missing.exe", L"", "roots");
    ASSERT_TRUE(noHelper.error);
    EXPECT_FALSE(noHelper.refused);
}

TEST_F(AdminHelper, ItAloneCannotTalkToAPipe) {
    // Started by this process, which serves no pipe: it finds none and ends without acting.
    writeFile(home / "authtoken.secret", "token");
    const auto result = platform::win::runProgramAt(helper.native(), "test_helper", "admin-token",
                                                    home.string(), true);
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->text, "test_helper admin-token " + home.string() + ": exit status 2");
    EXPECT_EQ(result.output, "");
}

// What the access line's button does: Wine gives every program an elevated token, so the program
// reads the token itself and writes the user's copy into its own folder, made on the way.
TEST(TokenFetch, AnElevatedProgramReadsTheTokenAndWritesTheUsersCopyItself) {
    ASSERT_TRUE(platform::win::runsElevated());
    TempDir dir;
    test::ScopedEnv env;
    env.set("VORNA_SERVICE_HOME", (dir / "One").string())
        .set("LOCALAPPDATA", (dir / "user").string());
    ztCtrlInfo.reset();
    writeFile(dir / "One" / "authtoken.secret", "j4hvh5sl6zxoq3cy7b1mzm25\r\n");
    const TokenFetch fetched = fetchTokenCopy();
    EXPECT_EQ(fetched.ending, AdminTokenRead::Ending::Read);
    ASSERT_FALSE(fetched.error) << fetched.error->text;
    EXPECT_EQ(readFile(dir / "user" / "VORNA" / "authtoken.secret"), "j4hvh5sl6zxoq3cy7b1mzm25");
    EXPECT_EQ(ztCtrlInfo.token(), "j4hvh5sl6zxoq3cy7b1mzm25");

    // A second name of another file is not read, and the copy stays as it was.
    fs::remove(dir / "One" / "authtoken.secret");
    writeFile(dir / "elsewhere", "someone-elses-secret");
    ASSERT_TRUE(::CreateHardLinkW((dir / "One" / "authtoken.secret").c_str(),
                                  (dir / "elsewhere").c_str(), nullptr));
    const TokenFetch refused = fetchTokenCopy();
    EXPECT_EQ(refused.ending, AdminTokenRead::Ending::Failed);
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->text.find("someone-elses"), std::string::npos);
    EXPECT_EQ(readFile(dir / "user" / "VORNA" / "authtoken.secret"), "j4hvh5sl6zxoq3cy7b1mzm25");
    ztCtrlInfo.reset();
}

TEST(ServiceFiles, TheTokenIsReadOnlyFromAPlainFileAtItsPlace) {
    TempDir dir;
    writeFile(dir / "authtoken.secret", "abc");
    const auto read = platform::win::readServiceFile(dir / "authtoken.secret", 1024);
    ASSERT_TRUE(read) << read.error().text;
    EXPECT_EQ(*read, "abc");
    // The forward-slash form names the same place.
    std::wstring slashed = (dir / "authtoken.secret").native();
    std::replace(slashed.begin(), slashed.end(), L'\\', L'/');
    EXPECT_TRUE(platform::win::readServiceFile(slashed, 1024));
    EXPECT_EQ(platform::win::standardServiceHome().native(), L"C:\\ProgramData\\ZeroTier\\One");
}

}  // namespace
}  // namespace vorna
