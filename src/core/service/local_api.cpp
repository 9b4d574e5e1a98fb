#include "core/service/local_api.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

#include "base/text.h"
#include "core/http/http_client.h"
#include "core/log/logger.h"
#include "core/service/context.h"
#include "core/service/records_json.h"

namespace vorna {

namespace {

// The fixed form of one request kind.
struct KindForm {
    const char* method;
    const char* path;        // after BaseURL; the network id follows when usesId
    const char* permission;  // the member a permission request sets, or null
    bool usesId;
};

std::optional<KindForm> formOf(ReqKind kind) {
    switch (kind) {
        case ReqJoin:
            return KindForm{"POST", "/network/", nullptr, true};
        case ReqNetworks:
            return KindForm{"GET", "/network", nullptr, false};
        case ReqLeave:
            return KindForm{"DELETE", "/network/", nullptr, true};
        case ReqStatus:
            return KindForm{"GET", "/status", nullptr, false};
        case ReqPeers:
            return KindForm{"GET", "/peer", nullptr, false};
        case ReqAllowDNS:
            return KindForm{"POST", "/network/", "allowDNS", true};
        case ReqAllowDefault:
            return KindForm{"POST", "/network/", "allowDefault", true};
        case ReqAllowGlobal:
            return KindForm{"POST", "/network/", "allowGlobal", true};
        case ReqAllowManaged:
            return KindForm{"POST", "/network/", "allowManaged", true};
    }
    return std::nullopt;
}

// The id as shown in an error: control characters escaped, long texts cut.
std::string shownId(std::string_view id) {
    constexpr size_t shownLimit = 40;
    std::string shown = escapedControls(id.substr(0, shownLimit), "\"\\");
    if (id.size() > shownLimit)
        shown += "...";
    return shown;
}

// A decoded answer replaces its part of the context whole; one that did not decode changes
// nothing.
template <class T>
Outcome storeDecoded(Result<T> decoded, void (SZtCtrl::*replace)(T)) {
    if (!decoded)
        return std::unexpected(decoded.error());
    (ztCtrlInfo.*replace)(std::move(*decoded));
    return {};
}

}  // namespace

bool isNetworkId(std::string_view id) {
    if (id.size() != 16)
        return false;
    return std::ranges::all_of(id, [](char c) { return hexDigitValue(c) >= 0; });
}

CycleLimits CycleLimits::startingNow(std::stop_token stop) {
    return CycleLimits{.deadline = std::chrono::steady_clock::now() + http::localApiTimeLimit,
                       .answerBytes = http::localAnswerLimit,
                       .stop = std::move(stop)};
}

Outcome ztCtrl(ReqKind kind, std::string_view nwid, bool flag) {
    CycleLimits own = CycleLimits::startingNow();
    return ztCtrl(kind, nwid, flag, own);
}

namespace {

// Sends one request of the kind within the limits and gives its answer when the service
// accepted it.
Result<http::Response> exchange(ReqKind kind, std::string_view nwid, bool flag,
                                CycleLimits& limits) {
    const std::optional<KindForm> form = formOf(kind);
    if (!form)
        return fail("unknown request kind " + std::to_string(static_cast<int>(kind)));
    // The id becomes part of the URL's path, and ids also come from the saved-networks file:
    // anything but a plain network id could point the request somewhere else.
    if (form->usesId && !isNetworkId(nwid)) {
        return fail("invalid network id \"" + shownId(nwid) + "\": not 16 hexadecimal digits");
    }

    http::Request request;
    request.method = form->method;
    request.url = ztCtrlInfo.BaseURL + form->path;
    if (form->usesId)
        request.url += nwid;
    request.url += "?auth=";
    request.url += ztCtrlInfo.token();
    if (kind == ReqJoin) {
        request.body = "{}";
    } else if (form->permission != nullptr) {
        request.body =
            std::string("{\"") + form->permission + "\":" + (flag ? "true" : "false") + "}";
    }
    request.headers.emplace_back("Content-Type", "application/json");

    // The client refuses any URL but http://127.0.0.1:<port>/..., before it connects.
    auto response = http::sendLocal(
        request,
        {.deadline = limits.deadline, .maxAnswerBytes = limits.answerBytes, .stop = limits.stop});
    if (!response)
        return std::unexpected(response.error());
    limits.answerBytes -= std::min<uint64_t>(limits.answerBytes, response->body.size());
    // An error answer (a refused token, an unknown network) is no data: its body is never
    // decoded into the context. The path shows what was asked, never the token.
    if (response->status < 200 || response->status > 299) {
        return fail(Error::fromHttpStatus(
            response->status,
            std::string(form->method) + " " +
                http::urlWithoutQuery(request.url).substr(ztCtrlInfo.BaseURL.size()) + ": " +
                http::statusText(response->status)));
    }
    return response;
}

}  // namespace

Outcome ztCtrl(ReqKind kind, std::string_view nwid, bool flag, CycleLimits& limits) {
    auto response = exchange(kind, nwid, flag, limits);
    if (!response)
        return std::unexpected(response.error());

    switch (kind) {
        case ReqNetworks:
            return storeDecoded(decodeNetworkList(response->body, http::spareBytes(*response)),
                                &SZtCtrl::setNetworks);
        case ReqStatus:
            return storeDecoded(decodeStatus(response->body, http::spareBytes(*response)),
                                &SZtCtrl::setStatus);
        case ReqPeers:
            return storeDecoded(decodePeerList(response->body, http::spareBytes(*response)),
                                &SZtCtrl::setPeers);
        default:
            return {};  // the other kinds' answers are not read
    }
}

Result<std::string> ztAnswerBody(ReqKind kind) {
    if (kind != ReqNetworks && kind != ReqStatus && kind != ReqPeers)
        return fail("not a reading request kind " + std::to_string(static_cast<int>(kind)));
    CycleLimits own = CycleLimits::startingNow();
    auto response = exchange(kind, {}, false, own);
    if (!response)
        return std::unexpected(response.error());
    return std::move(response->body);
}

Outcome ztCtrl_Update(std::stop_token stop) {
    LogInfo("ztCtrl_Update()");
    CycleLimits cycle = CycleLimits::startingNow(std::move(stop));
    // A refused token is logged by whoever follows the access, once per change; here it
    // would be every second. A cycle the quit cut short has nothing to say.
    const auto worthALine = [](const Outcome& done) {
        return !done.error().isHttpStatus(401) && done.error().kind != ErrorKind::Stopped;
    };
    if (auto done = ztCtrl(ReqNetworks, {}, false, cycle); !done) {
        if (worthALine(done))
            LogError("ztCtrl_Update->netwokGet->Err:", done.error());
        return done;
    }
    for (const ReqKind kind : {ReqStatus, ReqPeers}) {
        if (auto done = ztCtrl(kind, {}, false, cycle); !done) {
            if (done.error().kind != ErrorKind::Stopped)
                LogError(done.error());
            return done;
        }
    }
    return {};
}

}  // namespace vorna
