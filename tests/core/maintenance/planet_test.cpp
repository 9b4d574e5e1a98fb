#include "core/maintenance/planet.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <stop_token>
#include <thread>

#include "maintenance_test_support.h"
#include "support/fake_download_server.h"
#include "support/local_server.h"
#include "support/log_capture.h"
#include "support/planet_files.h"
#include "support/scoped_env.h"
#include "support/scripted_server.h"

namespace vorna {
namespace {

namespace fs = std::filesystem;
using test::FakeDownloadServer;
using Delivery = FakeDownloadServer::Delivery;

// The installed root file and the copy published later.
const std::string installedContent = test::publishedPlanet();
// Must stay below installedContent: constants of one source file that are initialised at run time
// are set in the order they are written, and this one reads the other.
const std::string installedDigest = test::md5Hex(installedContent);
const std::string publishedContent = test::planetWithTimestamp(1700000000000);
const std::string publishedDigest = test::md5Hex(publishedContent);

// Gives each test a home, a server and a restart counter of its own. The paths are built from dir,
// so dir has to be declared before them.
class PlanetCheck : public ::testing::Test {
  protected:
    test::TempDir dir;
    fs::path home = dir / "ZeroTier" / "One";
    fs::path planet = home / "planet";
    // The download's name beside the planet. In most tests its absence afterwards shows that the
    // copy was either moved into place or discarded.
    fs::path tmp = home / "tmp";
    FakeDownloadServer server;
    test::ScopedEnv env;
    int restarts = 0;
    // What the restart callback reports; left empty, the restart succeeds.
    std::optional<Error> restartError;

    void SetUp() override {
        fs::create_directories(home);
        env.set("VORNA_SERVICE_HOME", home.string());
        usePlanetURL(server.url("/planet"));
    }

    void usePlanetURL(const std::string& url) { env.set("VORNA_PLANET_URL", url); }

    // Runs one whole check with a callback that counts the restart instead of touching a real
    // service. A test that needs a stop token or another way of installing calls chkPlanetWith
    // itself.
    void check() {
        chkPlanet([this](std::stop_token) {
            ++restarts;
            return CommandResult{"", restartError};
        });
    }

    // The planet as it is before a check: an old modification time shows whether it was
    // touched.
    void installPlanet(const std::string& content) {
        test::writeFile(planet, content);
        fs::last_write_time(planet, fs::file_time_type::clock::now() - std::chrono::hours(24));
    }
};

TEST_F(PlanetCheck, EqualCopyIsDiscardedAndNothingElseHappens) {
    installPlanet(installedContent);
    // Read back from the file rather than computed, so the later comparison is with the time as
    // the file system stored it.
    const auto installedTime = fs::last_write_time(planet);
    server.serve("/planet", installedContent);
    test::LogCapture log;
    check();

    // The first line is logged even though nothing is replaced: it reports the finished download,
    // which comes before the comparison.
    EXPECT_EQ(log.levelsAndMessages(),
              (std::vector<std::string>{"INFO\tFile downloaded and moved successfully.",
                                        "INFO\tplanet为最新->不需要更新"}));
    EXPECT_EQ(test::readFile(planet), installedContent);
    EXPECT_EQ(fs::last_write_time(planet), installedTime);
    EXPECT_FALSE(fs::exists(tmp));
    EXPECT_EQ(restarts, 0);
    EXPECT_EQ(server.requests(), std::vector<std::string>{"/planet"});
}

TEST_F(PlanetCheck, DifferentCopyReplacesThePlanetAndRestartsTheService) {
    installPlanet(installedContent);
    server.serve("/planet", publishedContent);
    test::LogCapture log;
    check();

    // The old digest comes first. Both are computed by the test from the contents, independently
    // of the check's own digest code.
    EXPECT_EQ(log.levelsAndMessages(),
              (std::vector<std::string>{
                  "INFO\tFile downloaded and moved successfully.",
                  "INFO\told md5:" + installedDigest + " new md5:" + publishedDigest}));
    EXPECT_EQ(test::readFile(planet), publishedContent);
    EXPECT_FALSE(fs::exists(tmp));
    EXPECT_EQ(restarts, 1);
}

TEST_F(PlanetCheck, MissingPlanetIsInstalledWithoutComparison) {
    server.serve("/planet", publishedContent);
    test::LogCapture log;
    check();

    // The missing file is logged as an error, yet the check goes on to download and install. No
    // line with digests follows, since there is no old file to compare with.
    const auto lines = log.levelsAndMessages();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].starts_with("ERROR\t不存在:" + planet.string())) << lines[0];
    EXPECT_EQ(lines[1], "INFO\tFile downloaded and moved successfully.");
    EXPECT_EQ(test::readFile(planet), publishedContent);
    EXPECT_FALSE(fs::exists(tmp));
    EXPECT_EQ(restarts, 1);
}

TEST_F(PlanetCheck, MissingHomeDirectoryIsCreated) {
    // Takes away both levels that SetUp made, so the check has to create the parent as well as the
    // home.
    fs::remove_all(dir / "ZeroTier");
    server.serve("/planet", publishedContent);
    {
        // Made with 0755 even where the umask would let the group write.
        test::ScopedUmask groupWritable(002);
        check();
    }

    EXPECT_EQ(test::readFile(planet), publishedContent);
    EXPECT_EQ(restarts, 1);
    // With the umask at 002, a folder asked for with 0777 would come out as 0775. The exact
    // comparison with 0755 catches that on both levels.
    for (const fs::path& made : {dir / "ZeroTier", home}) {
        EXPECT_EQ(fs::status(made).permissions() & fs::perms::mask, fs::perms(0755)) << made;
    }
}

TEST_F(PlanetCheck, EveryKindOfFailedDownloadChangesNothing) {
    const std::string unreachable =
        "http://127.0.0.1:" + std::to_string(test::unusedLocalPort()) + "/planet";
    const std::string longPage(6000, 'x');
    server.serve("/404", FakeDownloadServer::Answer(404, longPage));
    server.serve("/empty", "");
    server.serve("/cut",
                 FakeDownloadServer::Answer(200, std::string(6000, 'p'), Delivery::CutShort));
    // Eleven hops is one more than the check follows; ten still succeed in a later test. The final
    // answer is a good planet, so only the number of redirects can make this case fail.
    server.serveAfterRedirects("/hops", 11, FakeDownloadServer::Answer(200, publishedContent));
    // The body is a good planet here too. A 302 without a location must fail as a redirect and not
    // have its body installed.
    server.serve("/no-location", FakeDownloadServer::Answer(302, publishedContent));

    const struct {
        const char* what;
        std::string url;
    } failures[] = {
        {"unreachable server", unreachable},
        {"404 with a page", server.url("/404")},
        {"empty body", server.url("/empty")},
        {"body that ends early", server.url("/cut")},
        {"11 redirects", server.url("/hops/11")},
        {"redirect without a location", server.url("/no-location")},
    };
    // Each failure runs with and without an installed planet, because the check starts differently
    // when the file is missing but must leave just as little behind.
    for (const bool installed : {true, false}) {
        for (const auto& failure : failures) {
            SCOPED_TRACE(std::string(failure.what) + (installed ? ", installed" : ", missing"));
            // The cases share one home. Removing a path that does not exist is no error, so this
            // also works on the first pass.
            fs::remove(planet);
            fs::remove(tmp);
            if (installed)
                installPlanet(installedContent);
            usePlanetURL(failure.url);
            test::LogCapture log;
            check();

            // The download's error, then the same error after the check's tag.
            const auto lines = log.levelsAndMessages();
            // Stops the test here when there are too few lines; otherwise size() - 2 would wrap
            // around and index far outside the vector.
            ASSERT_GE(lines.size(), 2u);
            const std::string& downloadError = lines[lines.size() - 2];
            ASSERT_TRUE(downloadError.starts_with("ERROR\t")) << downloadError;
            // "ERROR\t" is 6 characters long, so substr(6) leaves the bare error text, which must
            // be repeated unchanged behind the check's own tag.
            EXPECT_EQ(lines.back(), "ERROR\t下载planet失败" + downloadError.substr(6));
            EXPECT_EQ(lines.size(), installed ? 2u : 3u);  // plus "不存在:" when missing
            if (installed) {
                EXPECT_EQ(test::readFile(planet), installedContent);
            } else {
                EXPECT_FALSE(fs::exists(planet));
            }
            EXPECT_FALSE(fs::exists(tmp));  // no part of a download stays in the home
            // The counter is not reset between the cases, so a restart in an earlier case would
            // show in the later ones as well.
            EXPECT_EQ(restarts, 0);
        }
    }
}

// What a captive portal or a misconfigured server answers with status 200 (58 bytes).
const std::string portalPage = "<html><body><a href=\"/login\">Sign in</a></body></html>\r\n\r\n";

// Bodies with status 200 that are not root-server files, with why.
struct NotAPlanet {
    const char* what;
    std::string body;
    // The error text as it stands after "GET <url>: ".
    std::string fault;
};
// One answer is wrong from its first byte, one is a byte too short and one a byte too long. The
// cut copy has 569 bytes, so the format check runs out inside the last field, an IPv6 endpoint.
std::vector<NotAPlanet> notPlanets() {
    const std::string planet = test::publishedPlanet();
    return {
        {"a captive portal's page", portalPage,
         "not a planet file: byte 0: type 60, neither 1 (planet) nor 127 (moon)"},
        {"the planet less its last byte", planet.substr(0, planet.size() - 1),
         "not a planet file: the file ends at byte 569, inside the IPv6 endpoint"},
        {"the planet and a byte more", planet + "\n",
         "not a planet file: 1 bytes follow the end at byte 570"},
    };
}

TEST_F(PlanetCheck, ADownloadThatIsNotAPlanetNeverBecomesThePlanet) {
    ASSERT_EQ(portalPage.size(), 58u);
    for (const bool installed : {true, false}) {
        for (const NotAPlanet& answer : notPlanets()) {
            SCOPED_TRACE(std::string(answer.what) + (installed ? ", installed" : ", missing"));
            fs::remove(planet);
            if (installed)
                installPlanet(installedContent);
            server.serve("/planet", answer.body);
            test::LogCapture log;
            check();

            // The transfer itself succeeds with status 200, so the refusal comes from the format
            // check; its text still names the address the file came from.
            const std::string why = "GET " + server.url("/planet") + ": " + answer.fault;
            const auto lines = log.levelsAndMessages();
            ASSERT_GE(lines.size(), 2u);
            EXPECT_EQ(lines[lines.size() - 2], "ERROR\t" + why);
            EXPECT_EQ(lines.back(), "ERROR\t下载planet失败" + why);
            if (installed) {
                EXPECT_EQ(test::readFile(planet), installedContent);
            } else {
                EXPECT_FALSE(fs::exists(planet));
            }
            EXPECT_FALSE(fs::exists(tmp));
            EXPECT_EQ(restarts, 0);
        }
    }
}

// A planet with other roots than the published ones is a valid replacement: the check asks for the
// right format, not for known content.
TEST_F(PlanetCheck, ASelfHostedPlanetTakesThePublishedOnesPlace) {
    installPlanet(installedContent);
    const std::string selfHosted = test::selfHostedPlanet();
    server.serve("/planet", selfHosted);
    check();

    EXPECT_EQ(test::readFile(planet), selfHosted);
    EXPECT_FALSE(fs::exists(tmp));
    EXPECT_EQ(restarts, 1);
}

TEST_F(PlanetCheck, StatusOtherThan200IsNamedAndItsPageNeverWritten) {
    installPlanet(installedContent);
    server.serve("/planet", FakeDownloadServer::Answer(404, std::string(6000, 'x')));
    test::LogCapture log;
    check();

    // Searches the whole log, because only the status matters here and not the wording around it.
    EXPECT_NE(log.text().find("404"), std::string::npos);
    EXPECT_FALSE(fs::exists(tmp));
    EXPECT_EQ(test::readFile(planet), installedContent);

    // The log shows only text. Calling dlPlanet directly shows that its caller can also recognise
    // the status from the error itself.
    const Outcome downloaded = dlPlanet(server.url("/planet"));
    ASSERT_FALSE(downloaded);
    EXPECT_TRUE(downloaded.error().isHttpStatus(404)) << downloaded.error().text;
}

TEST_F(PlanetCheck, AnAnswerPastTheSizeLimitIsCutOffAndChangesNothing) {
    // One byte past 8 MiB: declared, undeclared, and a small gzip that unpacks past it.
    const std::string huge(8 * 1024 * 1024 + 1, 'p');
    server.serve("/plain", FakeDownloadServer::Answer(200, huge));
    server.serve("/chunked", FakeDownloadServer::Answer(200, huge, Delivery::Chunked));
    server.serve("/gzip", FakeDownloadServer::Answer(200, huge, Delivery::Gzip));
    for (const std::string path : {"/plain", "/chunked", "/gzip"}) {
        SCOPED_TRACE(path);
        installPlanet(installedContent);
        test::LogCapture log;
        // The direct call gives access to the error's kind and text; the full check afterwards
        // shows that the same answer leaves the installed planet alone. The limit named is 8 *
        // 1024 * 1024 = 8388608, and the body has 8388609 bytes.
        const Outcome downloaded = dlPlanet(server.url(path));
        ASSERT_FALSE(downloaded);
        EXPECT_EQ(downloaded.error().kind, ErrorKind::TooLarge);
        EXPECT_EQ(downloaded.error().text,
                  "GET " + server.url(path) + ": the answer is larger than 8388608 bytes");
        EXPECT_FALSE(fs::exists(tmp));
        usePlanetURL(server.url(path));
        check();
        EXPECT_EQ(test::readFile(planet), installedContent);
        EXPECT_FALSE(fs::exists(tmp));
        EXPECT_EQ(restarts, 0);
    }
}

TEST_F(PlanetCheck, TheDownloadTargetGetsTheUnpackedContentHoweverItArrives) {
    // A planet of many roots, so that it arrives in many pieces.
    const std::string published = test::planetOfRoots(255);
    // Ten redirects are the most that still lead to a download; the eleventh fails in the test of
    // failed downloads.
    server.serveAfterRedirects("/hops", 10, FakeDownloadServer::Answer(200, published));
    server.serve("/chunked", FakeDownloadServer::Answer(200, published, Delivery::Chunked));
    server.serve("/gzip", FakeDownloadServer::Answer(200, published, Delivery::Gzip));
    for (const std::string path : {"/hops/10", "/chunked", "/gzip"}) {
        SCOPED_TRACE(path);
        // The pass before has replaced the planet, so the old content has to go back or the next
        // copy would count as equal and not be installed.
        installPlanet(installedContent);
        // Set back so that each way of delivery must cause exactly one restart of its own.
        restarts = 0;
        usePlanetURL(server.url(path));
        check();
        EXPECT_EQ(test::readFile(planet), published);
        EXPECT_EQ(restarts, 1);
    }
}

TEST_F(PlanetCheck, ALinkPlantedAtTheDownloadsNameIsNeitherWrittenThroughNorInstalled) {
    const test::LinkTargets targets(dir);
    for (const fs::path& target : {targets.victim, targets.unborn}) {
        SCOPED_TRACE(target.filename().string());
        installPlanet(installedContent);
        // Puts the link where the download will be written. The second pass can use the name again
        // only because the first check left nothing there.
        fs::create_symlink(target, tmp);
        server.serve("/planet", publishedContent);
        check();
        EXPECT_EQ(test::readFile(planet), publishedContent);
        // Reading the planet follows links, so equal content alone would not show that a regular
        // file was installed and not the link.
        EXPECT_FALSE(fs::is_symlink(planet));
        EXPECT_FALSE(fs::exists(tmp));
    }
    // Looked at after both passes: a write through either link would have changed the one file or
    // created the other.
    targets.expectUntouched();
}

TEST_F(PlanetCheck, AStopEndsADownloadThatHangsAndChangesNothing) {
    installPlanet(installedContent);
    // A head, then nothing: without the stop the check would wait for as long as it lasts.
    test::ScriptedServer hanging(
        {.pieces = {"HTTP/1.1 200 OK\r\nContent-Length: 570\r\n\r\n"}, .waitForClose = true});
    usePlanetURL(hanging.url("/planet"));
    // Declared before the thread that refers to it. Locals are destroyed in reverse order, so the
    // jthread is joined while the stop source still exists.
    std::stop_source stop;
    std::jthread stopper([&] {
        // Leaves the check time to connect and start waiting for the 570 bytes that the head
        // promises.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        stop.request_stop();
    });
    test::LogCapture log;
    chkPlanetWith(PlanetCheckSetup{.restartService =
                                       [this](std::stop_token) {
                                           ++restarts;
                                           return CommandResult{};
                                       },
                                   .stop = stop.get_token()});

    // The stop is reported like a failed download, with the check's tag and the request, and like
    // one it must leave the planet in place without a restart.
    EXPECT_EQ(log.levelsAndMessages().back(),
              "ERROR\t下载planet失败GET \"" + hanging.url("/planet") + "\": stopped");
    EXPECT_EQ(test::readFile(planet), installedContent);
    EXPECT_FALSE(fs::exists(tmp));
    EXPECT_EQ(restarts, 0);
}

TEST_F(PlanetCheck, FailedRenameIsLoggedAndTheServiceStillRestarted) {
    // A planet the rename cannot replace: a directory with something in it.
    fs::create_directory(planet);
    test::writeFile(planet / "keep", "x");
    server.serve("/planet", publishedContent);
    test::LogCapture log;
    check();

    const auto lines = log.levelsAndMessages();
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines[lines.size() - 1].starts_with("ERROR\t更新planet失败rename "))
        << lines.back();
    EXPECT_TRUE(fs::is_directory(planet));
    EXPECT_EQ(test::readFile(planet / "keep"), "x");
    // The restart does not depend on the rename: once a new copy was to be installed, the service
    // is restarted even if putting it in place failed.
    EXPECT_EQ(restarts, 1);
}

TEST_F(PlanetCheck, FailedRestartIsLogged) {
    installPlanet(installedContent);
    server.serve("/planet", publishedContent);
    // The restart comes after the planet is in place, so its failure is only logged and the new
    // planet stays.
    restartError = Error("systemctl start zerotier-one: exit status 1");
    test::LogCapture log;
    check();

    EXPECT_EQ(log.levelsAndMessages().back(),
              "ERROR\t重启失败systemctl start zerotier-one: exit status 1");
    EXPECT_EQ(test::readFile(planet), publishedContent);
}

TEST_F(PlanetCheck, DownloadTargetThatCannotBeOpenedFailsTheDownload) {
    installPlanet(installedContent);
    // A directory with a file in it can neither be opened for writing nor removed like a leftover
    // file, so the download fails before it has a place to write to.
    fs::create_directory(tmp);
    test::writeFile(tmp / "keep", "x");
    server.serve("/planet", publishedContent);
    test::LogCapture log;
    check();

    const auto lines = log.levelsAndMessages();
    // The planet is installed, so no line about a missing file comes first: these are the
    // download's own error and the check's tagged repeat.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].starts_with("ERROR\topen " + tmp.string())) << lines[0];
    EXPECT_TRUE(lines[1].starts_with("ERROR\t下载planet失败open ")) << lines[1];
    EXPECT_EQ(test::readFile(planet), installedContent);
    EXPECT_EQ(restarts, 0);
}

// Stands outside the fixture, whose SetUp would create a usable home.
TEST(PlanetDownload, HomeDirectoryThatCannotBeCreatedFailsTheDownload) {
    test::TempDir dir;
    test::writeFile(dir / "file", "x");  // a file where a parent directory should be
    test::ScopedEnv env;
    env.set("VORNA_SERVICE_HOME", (dir / "file" / "One").string());
    test::LogCapture log;
    const Outcome downloaded = dlPlanet("http://127.0.0.1:1/planet");
    ASSERT_FALSE(downloaded.has_value());
    // dlPlanet logs its error itself, and once. The second, tagged line seen in the other tests is
    // added by the check that calls it.
    EXPECT_EQ(log.levelsAndMessages(),
              std::vector<std::string>{"ERROR\t" + downloaded.error().text});
}

// A service home that belongs to root: the copy waits in the user's state folder and goes in
// through pkexec, here a stand-in on PATH that records its arguments and then runs them (or
// exits as pkexec does when the user refuses).
class PlanetThroughAdministrator : public PlanetCheck {
  protected:
    fs::path bin = dir / "bin";
    fs::path pkexecArguments = dir / "pkexec-arguments";
    fs::path privateDownload = dir / "state" / "vorna" / "planet.download";

    // The base SetUp must be called by name, since this override replaces it; without it there
    // would be no home and no address to download from.
    void SetUp() override {
        PlanetCheck::SetUp();
        env.set("XDG_STATE_HOME", (dir / "state").string());
        env.set("PATH", bin.string() + ":" + std::getenv("PATH"));
        // By default the script replaces itself with the command it was given. The command
        // inherits standard input, so the planet sent there reaches install through /dev/stdin.
        pkexecExits("exec \"$@\"");
    }

    void pkexecExits(const std::string& ending) {
        test::writeFile(bin / "pkexec", "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" +
                                            pkexecArguments.string() + "'\n" + ending + "\n");
        fs::permissions(bin / "pkexec", fs::perms(0755));
    }

    // The home is in fact writable here. Answering false from mayReplace sends the check through
    // pkexec without needing a folder owned by root, and the returned end tells a refusal from a
    // finished check.
    PlanetCheckEnd checkAsUser() {
        return chkPlanetWith(PlanetCheckSetup{
            .restartService =
                [this](std::stop_token) {
                    ++restarts;
                    return CommandResult{"", restartError};
                },
            .mayReplace = [](const fs::path&) { return false; },
        });
    }
};

TEST_F(PlanetThroughAdministrator, DifferentCopyIsInstalledByTheFixedCommand) {
    installPlanet(installedContent);
    // Starts from another mode than the one expected at the end, so 0644 must come from the
    // install command.
    fs::permissions(planet, fs::perms(0600));
    server.serve("/planet", publishedContent);

    EXPECT_EQ(checkAsUser(), PlanetCheckEnd::Done);
    const std::string arguments = test::readFile(pkexecArguments);
    // Where install lies differs between systems, so its path is taken from the record and only
    // checked to be absolute and to have the right name.
    const std::string install = arguments.substr(0, arguments.find('\n'));
    EXPECT_TRUE(fs::path(install).is_absolute()) << install;
    EXPECT_EQ(fs::path(install).filename(), "install");
    // The source is /dev/stdin, so the command names no file that the user could exchange before
    // it is read. -T makes install treat the target as a file even if a folder has that name, and
    // "--" ends the options before the path.
    EXPECT_EQ(arguments, install + "\n-m\n0644\n-T\n--\n/dev/stdin\n" + planet.string() + "\n");
    EXPECT_EQ(test::readFile(planet), publishedContent);
    EXPECT_EQ(fs::status(planet).permissions(), fs::perms(0644));
    EXPECT_FALSE(fs::exists(privateDownload));
    EXPECT_FALSE(fs::exists(tmp));  // nothing written into the service's home as the user
    // The waiting copy's folder is open to the user alone.
    EXPECT_EQ(fs::status(privateDownload.parent_path()).permissions(), fs::perms(0700));
    EXPECT_EQ(restarts, 1);
}

TEST_F(PlanetThroughAdministrator, RefusalChangesNothing) {
    // These are the statuses pkexec itself ends with when the authorisation is dismissed or not
    // obtained; both must count as a refusal, not as a failed install.
    for (const char* code : {"126", "127"}) {
        SCOPED_TRACE(code);
        // Without this, the record of the first pass would satisfy the second one's check that
        // pkexec was asked.
        fs::remove(pkexecArguments);
        installPlanet(installedContent);
        const auto installedTime = fs::last_write_time(planet);
        server.serve("/planet", publishedContent);
        pkexecExits(std::string("exit ") + code);
        test::LogCapture log;

        EXPECT_EQ(checkAsUser(), PlanetCheckEnd::Refused);
        EXPECT_TRUE(fs::exists(pkexecArguments));
        EXPECT_EQ(test::readFile(planet), installedContent);
        EXPECT_EQ(fs::last_write_time(planet), installedTime);
        EXPECT_FALSE(fs::exists(privateDownload));
        EXPECT_EQ(restarts, 0);
        // A refusal is the user's choice, so it is logged as information, and the service, whose
        // planet has not changed, is not restarted.
        EXPECT_EQ(log.levelsAndMessages().back(), "INFO\t更新planet已取消: 未获得管理员权限");
    }
}

TEST_F(PlanetThroughAdministrator, ADownloadThatIsNotAPlanetAsksForNothing) {
    for (const NotAPlanet& answer : notPlanets()) {
        SCOPED_TRACE(answer.what);
        installPlanet(installedContent);
        server.serve("/planet", answer.body);
        test::LogCapture log;

        EXPECT_EQ(checkAsUser(), PlanetCheckEnd::Done);
        // No record means pkexec was not started: the format is checked before the user is asked
        // for a password. The end is therefore Done and not Refused.
        EXPECT_FALSE(fs::exists(pkexecArguments));
        EXPECT_FALSE(fs::exists(privateDownload));
        EXPECT_EQ(test::readFile(planet), installedContent);
        EXPECT_EQ(restarts, 0);
        EXPECT_EQ(log.levelsAndMessages().back(),
                  "ERROR\t下载planet失败GET " + server.url("/planet") + ": " + answer.fault);
    }
}

TEST_F(PlanetThroughAdministrator, AHomeThatReadsAsAnOptionIsNeverHandedToTheAdministrator) {
    // "-t<dir>" would make install copy into <dir>: a folder of that name in the working
    // directory makes it look like the service's home.
    const fs::path outside = dir / "outside" / "planet";
    // The folder itself is called planet because the check appends that name to the home. Read as
    // an option, "-t<dir>/outside/planet" would name exactly this existing folder, and a copy
    // would land in it.
    fs::create_directories(outside);
    const std::string optionHome = "-t" + (dir / "outside").string();
    fs::create_directories(dir / "work" / optionHome);
    // The home is a relative path here, so it is found only from this working directory.
    test::ScopedWorkingDirectory work(dir / "work");
    env.set("VORNA_SERVICE_HOME", optionHome);
    server.serve("/planet", publishedContent);
    test::LogCapture log;

    EXPECT_EQ(checkAsUser(), PlanetCheckEnd::Done);
    EXPECT_FALSE(fs::exists(pkexecArguments));
    EXPECT_TRUE(fs::is_empty(outside));
    // The path is turned down before pkexec is started, and the error quotes it as it would have
    // been handed over.
    EXPECT_EQ(log.levelsAndMessages().back(), "ERROR\t更新planet失败the place to install it \"" +
                                                  optionHome +
                                                  "/planet\" is not an absolute, normalised path");
}

TEST_F(PlanetThroughAdministrator, EqualCopyAsksForNothing) {
    installPlanet(installedContent);
    server.serve("/planet", installedContent);

    // The comparison needs no rights beyond reading, so a planet that is up to date causes no
    // password prompt.
    EXPECT_EQ(checkAsUser(), PlanetCheckEnd::Done);
    EXPECT_FALSE(fs::exists(pkexecArguments));
    EXPECT_FALSE(fs::exists(privateDownload));
    EXPECT_EQ(restarts, 0);
}

TEST_F(PlanetThroughAdministrator, FailedInstallIsLoggedAndTheServiceStillRestarted) {
    installPlanet(installedContent);
    server.serve("/planet", publishedContent);
    // Status 1 is neither 126 nor 127, so it counts as a command that ran and failed: the end is
    // Done and an error is logged.
    pkexecExits("exit 1");
    test::LogCapture log;

    EXPECT_EQ(checkAsUser(), PlanetCheckEnd::Done);
    EXPECT_TRUE(log.levelsAndMessages().front().starts_with("INFO\tFile downloaded"));
    const auto lines = log.levelsAndMessages();
    // The message names the command as plain "install", although the recorded argument is an
    // absolute path. Only the two ends are compared, as the target path between them changes with
    // the temporary folder.
    EXPECT_TRUE(
        lines.back().starts_with("ERROR\t更新planet失败pkexec install -m 0644 -T -- /dev/stdin ") &&
        lines.back().ends_with(": exit status 1"))
        << lines.back();
    EXPECT_EQ(test::readFile(planet), installedContent);
    // As with a failed rename, the service is restarted although the old planet is still in place.
    EXPECT_EQ(restarts, 1);
}

}  // namespace
}  // namespace vorna
