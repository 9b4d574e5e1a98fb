#include "platform/win/admin_helper.h"

#include <mutex>

#include "platform/win/service_files.h"
#include "platform/win/text_conversion.h"

namespace vorna::platform::win {

namespace {

using namespace std::chrono_literals;

constexpr std::string_view kSwitch = "--vorna-admin";
constexpr std::string_view kReadTokenWord = "read-service-token";
constexpr std::string_view kInstallPlanetWord = "install-planet";

// The messages: the program asks to read the token or to install a planet file (its content);
// the helper answers with the token, "done", or why it failed.
constexpr char kReadTokenRequest = 'R';
constexpr char kInstallPlanetRequest = 'P';
constexpr char kTokenReply = 'T';
constexpr char kDoneReply = 'D';
constexpr char kFailedReply = 'E';

// A reply is a token (at most adminReadLimit bytes) or an error text.
constexpr size_t kReplyLimit = 64 * 1024;
// From the moment the prompt was answered: the helper starts, acts on a small file and ends.
constexpr auto kPatience = 60s;

AdminMessage failedReply(std::string why) {
    return AdminMessage{kFailedReply, std::move(why)};
}

AdminMessage tokenReply(const std::filesystem::path& serviceHome) {
    auto token = readServiceFile(serviceHome / L"authtoken.secret", adminReadLimit);
    if (!token)
        return failedReply(token.error().text);
    return AdminMessage{kTokenReply, std::move(*token)};
}

AdminMessage planetReply(const std::filesystem::path& serviceHome, std::string_view content) {
    if (content.empty())
        return failedReply("an empty planet file is not installed");
    if (auto installed = installServiceFile(serviceHome / L"planet", content); !installed)
        return failedReply(installed.error().text);
    return AdminMessage{kDoneReply, {}};
}

// How an exchange with the helper ended.
struct Exchange {
    ElevatedStart::Ending ending = ElevatedStart::Ending::Failed;
    std::optional<AdminMessage> reply;  // when it ran and replied
    std::string reason;                 // otherwise
};

Exchange exchangeWithHelper(const std::filesystem::path& helper, std::wstring_view parameters,
                            const AdminMessage& request) {
    // The process has one pipe to its helper: one exchange at a time.
    static std::mutex oneAtATime;
    const std::lock_guard lock(oneAtATime);
    Exchange exchange;
    auto channel = AdminChannelServer::open();
    if (!channel) {
        exchange.reason = channel.error().text;
        return exchange;
    }
    ElevatedStart started = startElevated(helper, parameters);
    exchange.ending = started.ending;
    if (started.ending != ElevatedStart::Ending::Started) {
        exchange.reason = std::move(started.reason);
        return exchange;
    }
    auto reply = channel->exchange(started.process.get(), request, kReplyLimit, kPatience);
    // The helper ends once it has replied; it is not left behind either way.
    const auto exit = waitForExit(started.process.get(), reply ? kPatience : 5s);
    if (!reply) {
        exchange.ending = ElevatedStart::Ending::Failed;
        exchange.reason = "the administrator's helper: " + reply.error().text;
        return exchange;
    }
    if (!exit) {
        exchange.ending = ElevatedStart::Ending::Failed;
        exchange.reason = "the administrator's helper: " + exit.error().text;
        return exchange;
    }
    exchange.reply = std::move(*reply);
    return exchange;
}

AdminTokenRead::Ending tokenEnding(ElevatedStart::Ending ending) {
    switch (ending) {
        case ElevatedStart::Ending::Started:
            return AdminTokenRead::Ending::Read;
        case ElevatedStart::Ending::Cancelled:
            return AdminTokenRead::Ending::Cancelled;
        case ElevatedStart::Ending::NotAuthorised:
            return AdminTokenRead::Ending::NotAuthorised;
        case ElevatedStart::Ending::Failed:
            break;
    }
    return AdminTokenRead::Ending::Failed;
}

}  // namespace

std::wstring adminParameters(AdminAction action) {
    const std::string_view word =
        action == AdminAction::ReadServiceToken ? kReadTokenWord : kInstallPlanetWord;
    return toWide(std::string(kSwitch) + " " + std::string(word));
}

std::optional<AdminAction> adminActionOf(int argc, const char* const* argv) {
    if (argc != 3 || argv[1] == nullptr || argv[2] == nullptr || argv[1] != kSwitch)
        return std::nullopt;
    if (argv[2] == kReadTokenWord)
        return AdminAction::ReadServiceToken;
    if (argv[2] == kInstallPlanetWord)
        return AdminAction::InstallPlanet;
    return std::nullopt;
}

int performAdminAction(AdminAction action, const std::filesystem::path& serviceHome) {
    auto channel = AdminChannelClient::connect();
    if (!channel)
        return kAdminNoChannel;
    const size_t limit = action == AdminAction::InstallPlanet ? kAdminInstallLimit : 0;
    const auto request = channel->receive(limit);
    if (!request)
        return kAdminBadRequest;
    AdminMessage reply;
    if (action == AdminAction::ReadServiceToken && request->kind == kReadTokenRequest) {
        reply = tokenReply(serviceHome);
    } else if (action == AdminAction::InstallPlanet && request->kind == kInstallPlanetRequest) {
        reply = planetReply(serviceHome, request->body);
    } else {
        (void)channel->send(failedReply("the request does not match the helper's action"));
        return kAdminBadRequest;
    }
    if (!channel->send(reply))
        return kAdminNoChannel;
    return reply.kind == kFailedReply ? kAdminFailed : kAdminDone;
}

AdminTokenRead readTokenThroughHelper(const std::filesystem::path& helper,
                                      std::wstring_view parameters) {
    Exchange exchange = exchangeWithHelper(helper, parameters, AdminMessage{kReadTokenRequest, {}});
    AdminTokenRead read;
    read.ending = tokenEnding(exchange.ending);
    if (!exchange.reply) {
        read.reason = std::move(exchange.reason);
        return read;
    }
    if (exchange.reply->kind != kTokenReply) {
        read.ending = AdminTokenRead::Ending::Failed;
        read.reason = exchange.reply->kind == kFailedReply ? std::move(exchange.reply->body)
                                                           : "the helper's reply is not a token";
        return read;
    }
    read.token = std::move(exchange.reply->body);
    return read;
}

AdminInstallResult installThroughHelper(const std::filesystem::path& helper,
                                        std::wstring_view parameters, std::string_view content) {
    Exchange exchange = exchangeWithHelper(
        helper, parameters, AdminMessage{kInstallPlanetRequest, std::string(content)});
    AdminInstallResult result;
    if (exchange.ending == ElevatedStart::Ending::Cancelled ||
        exchange.ending == ElevatedStart::Ending::NotAuthorised) {
        result.refused = true;
        return result;
    }
    if (!exchange.reply) {
        result.error = Error(std::move(exchange.reason));
    } else if (exchange.reply->kind == kFailedReply) {
        result.error = Error(std::move(exchange.reply->body));
    } else if (exchange.reply->kind != kDoneReply) {
        result.error = Error("the helper's reply does not say the file is installed");
    }
    return result;
}

}  // namespace vorna::platform::win
