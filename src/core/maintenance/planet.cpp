#include "core/maintenance/planet.h"

#include <system_error>

#include "core/directories.h"
#include "core/http/http_client.h"
#include "core/log/logger.h"
#include "core/maintenance/download_addresses.h"
#include "core/maintenance/download_file.h"
#include "core/maintenance/file_md5.h"
#include "core/maintenance/planet_format.h"
#include "core/whole_file.h"

namespace vorna {

namespace fs = std::filesystem;

namespace {

// Planet files hold a handful of root servers and are a few KiB; a few MiB is plenty.
constexpr uint64_t planetSizeLimit = 8ull * 1024 * 1024;

fs::path installedPlanet() {
    return platform::serviceHomeDir() / "planet";
}
fs::path downloadTarget() {
    return platform::serviceHomeDir() / "tmp";
}

// Where the copy waits for the administrator's install: a folder of this user's alone, so no
// one else can swap the verified file before it is installed.
fs::path privateDownloadTarget() {
    return platform::programStateDir() / "planet.download";
}

// The download at path, when it is laid out as a root-server file.
Result<std::string> readCheckedPlanet(std::string_view url, const fs::path& path) {
    auto content = readWholeFile(path, planetSizeLimit);
    if (!content)
        return std::unexpected(content.error());
    if (auto checked = checkPlanetFormat(*content); !checked)
        return fail("GET " + http::urlWithoutQuery(url) + ": " + checked.error().text,
                    checked.error().kind);
    return content;
}

// Fetches url into path: the whole, non-empty body of an answer with status 200, laid out as
// a root-server file. Anything else is removed again, so it can never be installed.
Outcome downloadPlanetInto(std::string_view url, const fs::path& path, std::stop_token stop) {
    DownloadFile target(path);
    const auto answer =
        downloadInto(url, target, [](const http::ResponseHead& head) { return head.status == 200; },
                     planetSizeLimit, {.stop = std::move(stop)});
    Outcome outcome;
    if (!answer) {
        outcome = std::unexpected(answer.error());
    } else if (!answer->bodyRead) {
        outcome = fail(Error::fromHttpStatus(
            answer->head.status, "GET " + http::urlWithoutQuery(url) + ": status " +
                                     std::to_string(answer->head.status) + ", not 200"));
    } else if (target.size() == 0) {
        // An empty root file would cut the service off from every root server.
        outcome = fail("GET " + http::urlWithoutQuery(url) + ": the answer has no content");
    } else if (auto checked = readCheckedPlanet(url, path); !checked) {
        outcome = std::unexpected(checked.error());
    }
    if (!outcome) {
        target.discard();
        LogError(outcome.error());
        return outcome;
    }
    LogInfo("File downloaded and moved successfully.");
    return {};
}

// The rename alone replaces the installed file, atomically: the service never finds the
// planet file missing, and a failed rename leaves the old file as it was.
void putDownloadInPlace() {
    if (auto moved = platform::replaceFile(downloadTarget(), installedPlanet()); !moved) {
        LogError("更新planet失败", moved.error());
    }
}

void restart(const ServiceRestart& restartService, std::stop_token stop) {
    const CommandResult result = restartService(std::move(stop));
    if (result.error)
        LogError("重启失败", *result.error);
}

// Whether the download differs from the installed copy's digest; an equal download is deleted.
bool differsFrom(const std::string& installedDigest, const fs::path& download) {
    const auto newDigest = getFileMD5(download);
    if (!newDigest || *newDigest == installedDigest) {
        std::error_code ignored;
        fs::remove(download, ignored);
        LogInfo("planet为最新->不需要更新");
        return false;
    }
    LogInfo("old md5:", installedDigest, " new md5:", *newDigest);
    return true;
}

Outcome downloadPrivately(std::string_view url, const fs::path& download, std::stop_token stop) {
    if (const std::error_code made = createDirectories(download.parent_path(), fs::perms(0700));
        made) {
        const Error error("mkdir " + download.parent_path().string() + ": " + made.message());
        LogError(error);
        return std::unexpected(error);
    }
    return downloadPlanetInto(url, download, std::move(stop));
}

// The service's home is root's: the verified copy goes in through the administrator, once.
// The download is read once and those bytes, checked again, are what the administrator's side
// writes: it never opens a path of this user's, which could have become a link meanwhile.
PlanetCheckEnd installThroughAdministrator(std::string_view url, const fs::path& download,
                                           const PlanetCheckSetup& setup) {
    const auto content = readCheckedPlanet(url, download);
    std::error_code ignored;
    fs::remove(download, ignored);
    if (!content) {
        LogError("更新planet失败", content.error());
        return PlanetCheckEnd::Done;
    }
    const platform::AdminInstallResult installed =
        setup.installAsAdministrator(*content, installedPlanet(), setup.stop);
    if (installed.refused) {
        LogInfo("更新planet已取消: 未获得管理员权限");
        return PlanetCheckEnd::Refused;
    }
    if (installed.error)
        LogError("更新planet失败", *installed.error);
    restart(setup.restartService, setup.stop);
    return PlanetCheckEnd::Done;
}

}  // namespace

Outcome dlPlanet(std::string_view url, std::stop_token stop) {
    const fs::path home = platform::serviceHomeDir();
    // A missing home directory (and its parents) is made with 0755.
    if (const std::error_code created = createDirectories(home, fs::perms(0755)); created) {
        const Error error("mkdir " + home.string() + ": " + created.message());
        LogError(error);
        return std::unexpected(error);
    }
    return downloadPlanetInto(url, downloadTarget(), std::move(stop));
}

PlanetCheckEnd chkPlanet(const ServiceRestart& restartService, std::stop_token stop) {
    return chkPlanetWith(
        PlanetCheckSetup{.restartService = restartService, .stop = std::move(stop)});
}

PlanetCheckEnd chkPlanetWith(const PlanetCheckSetup& setup) {
    const std::string url = planetURL();
    const fs::path home = platform::serviceHomeDir();
    // No readable installed copy: the download goes in without a comparison.
    const auto oldDigest = getFileMD5(installedPlanet());
    std::error_code failure;
    const bool administrators =
        fs::is_directory(home, failure) && !setup.mayReplace(installedPlanet());
    const fs::path download = administrators ? privateDownloadTarget() : downloadTarget();

    if (auto downloaded = administrators ? downloadPrivately(url, download, setup.stop)
                                         : dlPlanet(url, setup.stop);
        !downloaded) {
        LogError("下载planet失败", downloaded.error());
        return PlanetCheckEnd::Done;
    }
    if (oldDigest && !differsFrom(*oldDigest, download))
        return PlanetCheckEnd::Done;
    if (administrators)
        return installThroughAdministrator(url, download, setup);
    putDownloadInPlace();
    restart(setup.restartService, setup.stop);
    return PlanetCheckEnd::Done;
}

}  // namespace vorna
