#include "core/maintenance/planet.h"

#include <filesystem>
#include <system_error>

#include "core/directories.h"
#include "core/http/http_client.h"
#include "core/log/logger.h"
#include "core/maintenance/download_addresses.h"
#include "core/maintenance/download_file.h"
#include "core/maintenance/file_md5.h"
#include "platform/platform.h"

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

// The rename alone replaces the installed file, atomically: the service never finds the
// planet file missing, and a failed rename leaves the old file as it was.
void putDownloadInPlace() {
    if (auto moved = platform::replaceFile(downloadTarget(), installedPlanet()); !moved) {
        LogError("更新planet失败", moved.error());
    }
}

void restart(const ServiceRestart& restartService) {
    const CommandResult result = restartService();
    if (result.error)
        LogError("重启失败", *result.error);
}

}  // namespace

Outcome dlPlanet(std::string_view url) {
    const fs::path home = platform::serviceHomeDir();
    // A missing home directory (and its parents) is made with 0755.
    if (const std::error_code created = createDirectories(home, fs::perms(0755)); created) {
        const Error error("mkdir " + home.string() + ": " + created.message());
        LogError(error);
        return std::unexpected(error);
    }

    DownloadFile target(downloadTarget());
    const auto answer = downloadInto(
        url, target, [](const http::ResponseHead& head) { return head.status == 200; },
        planetSizeLimit);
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
    }
    if (!outcome) {
        LogError(outcome.error());
        return outcome;
    }
    LogInfo("File downloaded and moved successfully.");
    return {};
}

void chkPlanet(const ServiceRestart& restartService) {
    const std::string url = planetURL();
    const auto oldDigest = getFileMD5(installedPlanet());
    if (!oldDigest) {
        // No readable installed copy: the download goes in without a comparison.
        if (auto downloaded = dlPlanet(url); !downloaded) {
            LogError("下载planet失败", downloaded.error());
            return;
        }
        putDownloadInPlace();
        restart(restartService);
        return;
    }

    if (auto downloaded = dlPlanet(url); !downloaded) {
        LogError("下载planet失败", downloaded.error());
        return;
    }
    const auto newDigest = getFileMD5(downloadTarget());
    if (!newDigest || *newDigest == *oldDigest) {
        std::error_code ignored;
        fs::remove(downloadTarget(), ignored);
        LogInfo("planet为最新->不需要更新");
        return;
    }
    LogInfo("old md5:", *oldDigest, " new md5:", *newDigest);
    putDownloadInPlace();
    restart(restartService);
}

}  // namespace vorna
