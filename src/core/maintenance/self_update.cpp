#include "core/maintenance/self_update.h"

#include <iostream>
#include <optional>
#include <system_error>

#include "core/app_version.h"
#include "core/build_settings.h"
#include "core/http/http_client.h"
#include "core/layout/program_layout.h"
#include "core/log/logger.h"
#include "core/maintenance/download_addresses.h"
#include "core/maintenance/download_file.h"
#include "core/maintenance/update_signature.h"
#include "platform/platform.h"

namespace vorna {

namespace fs = std::filesystem;

namespace {

// A signature is 64 bytes; anything much longer is not one and is not read to its end.
constexpr size_t signatureReadLimit = 4096;

// Only an answer whose declared length is the file's own length is an update: with a content
// encoding the length is that of the packed form.
bool isUpdate(const http::ResponseHead& head) {
    const bool plain = head.contentEncoding.empty() || head.contentEncoding == "identity";
    return head.status == 200 && plain && head.declaredLength &&
           *head.declaredLength >= updateThresholdBytes;
}

Result<std::string> fetchSignature(const std::string& address, std::stop_token stop) {
    std::string signature;
    std::optional<long> status;
    const auto wantBody = [&](const http::ResponseHead& head) {
        status = head.status;
        return head.status == 200;
    };
    const auto sink = [&](std::string_view piece) -> Outcome {
        if (signature.size() + piece.size() > signatureReadLimit) {
            return fail("GET " + http::urlWithoutQuery(address) + ": not a signature");
        }
        signature.append(piece);
        return {};
    };
    const auto answer = http::download(address, wantBody, sink, {.stop = std::move(stop)});
    if (!answer)
        return std::unexpected(answer.error());
    if (!answer->bodyRead) {
        return fail(Error::fromHttpStatus(status.value_or(0),
                                          "GET " + http::urlWithoutQuery(address) + ": status " +
                                              std::to_string(status.value_or(0)) + ", not 200"));
    }
    return signature;
}

// Downloads the update into target: true when it is there, false without a message when the
// answer is no update; failures are logged and returned.
Result<bool> downloadUpdate(const std::string& address, DownloadFile& target,
                            std::stop_token stop) {
    const auto answer =
        downloadInto(address, target, isUpdate, updateSizeLimit, {.stop = std::move(stop)});
    if (!answer) {
        LogError(answer.error());
        return std::unexpected(answer.error());
    }
    if (!answer->bodyRead)
        return false;
    const uint64_t declared = answer->head.declaredLength.value_or(0);
    if (target.size() != declared) {
        target.discard();
        Error cut("GET " + http::urlWithoutQuery(address) + ": " + std::to_string(target.size()) +
                  " of " + std::to_string(declared) + " bytes received");
        LogError(cut);
        return fail(std::move(cut));
    }
    return true;
}

// Deletes the download unless it carries the publisher's signature.
Outcome acceptOnlySigned(const UpdateCheckSetup& setup, const fs::path& download) {
    const auto signature = fetchSignature(setup.updateAddress + ".sig", setup.stop);
    const Outcome checked = signature
                                ? verifyUpdateSignature(download, *signature, setup.publicKeyHex)
                                : Outcome(std::unexpected(signature.error()));
    if (checked)
        return {};
    std::error_code ignored;
    fs::remove(download, ignored);
    LogError("升级文件验证失败,已删除:", checked.error());
    return fail("the downloaded build was rejected: " + checked.error().text);
}

UpdateCheckResult failed(std::string why) {
    UpdateCheckResult result;
    result.failure = Error(std::move(why));
    return result;
}

}  // namespace

UpdateCheckResult checkUpdateAppWith(const UpdateCheckSetup& setup) {
    std::ostream& console = setup.console != nullptr ? *setup.console : std::cout;
    const auto executable = setup.executablePath();
    if (!executable) {
        console << "获取程序路径失败: " << executable.error().text << std::endl;
        return failed(executable.error().text);
    }
    const fs::path exe = *executable;
    console << "程序路径: " << exe.string() << '\n'
            << "程序当前目录: " << exe.parent_path().string() << '\n'
            << "程序名称: " << fs::path(setup.startName).filename().string() << '\n'
            << setup.updateAddress << std::endl;

    const fs::path tmp = fs::path(exe.native() + fs::path(".tmp").native());
    const fs::path backup = fs::path(exe.native() + fs::path(".bk").native());

    DownloadFile target(tmp);
    const Result<bool> downloaded = downloadUpdate(setup.updateAddress, target, setup.stop);
    if (!downloaded)
        return failed(downloaded.error().text);
    if (!*downloaded)
        return {};  // the server has nothing newer
    if (const Outcome signedBuild = acceptOnlySigned(setup, tmp); !signedBuild)
        return failed(signedBuild.error().text);

    // The new build runs with the same rights as the one it replaces (a fresh file would not
    // be executable where the system keeps such a bit).
    std::error_code failure;
    const auto exePermissions = fs::status(exe, failure).permissions();
    if (!failure)
        fs::permissions(tmp, exePermissions, fs::perm_options::replace, failure);
    if (failure) {
        const std::string why = "chmod " + tmp.string() + ": " + failure.message();
        console << why << std::flush;
        return failed(why);
    }

    // A backup left by an earlier swap makes way for the current build.
    fs::remove(backup, failure);
    if (failure) {
        const std::string why = "remove " + backup.string() + ": " + failure.message();
        console << why << std::flush;
        return failed(why);
    }
    if (auto moved = setup.replaceFile(exe, backup); !moved) {
        console << moved.error().text << std::flush;
        return failed(moved.error().text);
    }
    if (auto moved = setup.replaceFile(tmp, exe); !moved) {
        console << moved.error().text << std::flush;
        // Never leave the program without its executable: the previous build goes back.
        if (auto restored = setup.replaceFile(backup, exe); !restored) {
            LogError("恢复程序失败:", restored.error());
        }
        return failed(moved.error().text);
    }
    LogInfo("App downloaded and moved successfully.");
    return {exe.string(), true, std::nullopt};
}

UpdateCheckResult checkUpdateApp(std::string_view startName, std::stop_token stop) {
    if (!programLayout().selfUpdate) {
        // A package manager owns this executable: the check finds nothing to do.
        LogInfo("checkUpdateApp: self-update is off in this build");
        return {};
    }
    return checkUpdateAppWith(UpdateCheckSetup{
        .executablePath = platform::executablePath,
        .replaceFile = platform::replaceFile,
        .startName = std::string(startName),
        .updateAddress = updateAddress(updateBaseURL(), appVersion),
        .publicKeyHex = build::updatePublicKeyHex,
        .console = &std::cout,
        .stop = std::move(stop),
    });
}

}  // namespace vorna
