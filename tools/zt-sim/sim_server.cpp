/*
 * Maps HTTP requests onto SimState and its results back onto JSON answers. One handler takes the
 * requests of all the registered methods: it checks the token, cuts the query off the target, then
 * chooses by method and path. A request that matches nothing, or names a network the state does
 * not have, ends in an empty 404. The simulator's own control path goes through the same token
 * check before it branches off.
 */
#include "sim_server.h"

#include <cctype>
#include <optional>

namespace zt_sim {

namespace {

using nlohmann::json;

// Either the auth query parameter or the header is enough; a wrong parameter still leaves the
// header to be tried.
bool authorised(const httplib::Request& req, const std::string& token) {
    if (req.has_param("auth") && req.get_param_value("auth") == token)
        return true;
    return req.has_header("X-ZT1-Auth") && req.get_header_value("X-ZT1-Auth") == token;
}

void answerJson(httplib::Response& res, int status, const json& value) {
    res.status = status;
    res.set_content(value.dump(), "application/json");
}

void notFound(httplib::Response& res) {
    res.status = 404;
    res.body.clear();
}

// The id of "/network/<id>", in lower case as the service prints ids; none for another path
// or an id that is not 16 hex digits.
std::optional<std::string> networkIdOf(const std::string& path) {
    // "/network/0123456789ABCDEF" gives "0123456789abcdef"; "/network/" alone or an id with a
    // further path part gives none.
    constexpr std::string_view prefix = "/network/";
    if (!path.starts_with(prefix))
        return std::nullopt;
    std::string id = path.substr(prefix.size());
    if (!SimState::isNetworkId(id))
        return std::nullopt;
    for (char& c : id)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return id;
}

// The simulator's own control request, PUT /zt-sim/network/<id>/status with the new status
// word as the body. Needs the token like every request, so only the service's clients can
// steer it.
void controlStatus(SimState& state, const std::string& path, const std::string& body,
                   httplib::Response& res) {
    constexpr std::string_view prefix = "/zt-sim";
    constexpr std::string_view suffix = "/status";
    // The size test keeps the unsigned subtraction below from wrapping. For
    // "/zt-sim/network/0123456789abcdef/status" it leaves 39 - 7 - 7 = 25 characters,
    // "/network/0123456789abcdef", which networkIdOf can read.
    if (!path.starts_with(prefix) || !path.ends_with(suffix) ||
        path.size() < prefix.size() + suffix.size())
        return notFound(res);
    const auto id =
        networkIdOf(path.substr(prefix.size(), path.size() - prefix.size() - suffix.size()));
    if (!id)
        return notFound(res);
    std::string status = body;
    // Trailing white space is dropped so that a body ending in a line break still passes as a
    // status word.
    while (!status.empty() && std::isspace(static_cast<unsigned char>(status.back())))
        status.pop_back();
    if (!SimState::isStatusWord(status))
        return answerJson(res, 400, {{"error", "not a network status: " + status}});
    if (auto network = state.setStatus(*id, status))
        return answerJson(res, 200, *network);
    notFound(res);
}

}  // namespace

void installRoutes(httplib::Server& server, SimState& state, std::string token) {
    // state is captured by reference and must outlive the server's use of the routes; the token is
    // copied into the handler.
    const auto handle = [&state, token](const httplib::Request& req, httplib::Response& res) {
        // Comes before any look at the path, so without the token an unknown path answers 401 as
        // well, not 404.
        if (!authorised(req, token)) {
            answerJson(res, 401, json::object());
            return;
        }
        // "/status?auth=x" becomes "/status"; without a question mark find returns npos and substr
        // keeps the whole target.
        const std::string path = req.target.substr(0, req.target.find('?'));
        if (req.method == "PUT" && path.starts_with("/zt-sim/"))
            return controlStatus(state, path, req.body, res);
        if (req.method == "GET") {
            if (path == "/status")
                return answerJson(res, 200, state.status());
            if (path == "/peer")
                return answerJson(res, 200, state.peerList());
            if (path == "/network")
                return answerJson(res, 200, state.networkList());
            if (const auto id = networkIdOf(path)) {
                // An id that is well formed but not in the state falls through to the 404 at the
                // end.
                if (auto network = state.network(*id))
                    return answerJson(res, 200, *network);
            }
        } else if (req.method == "POST") {
            if (const auto id = networkIdOf(path)) {
                return answerJson(res, 200, state.join(*id, req.body));
            }
        } else if (req.method == "DELETE") {
            if (const auto id = networkIdOf(path))
                return answerJson(res, 200, state.leave(*id));
        }
        notFound(res);
    };
    // The pattern matches any path, so the handler's own 401 and 404 apply everywhere; PATCH and
    // OPTIONS have no branch and end in 404 once the token is accepted.
    server.Get(".*", handle)
        .Post(".*", handle)
        .Delete(".*", handle)
        .Put(".*", handle)
        .Patch(".*", handle)
        .Options(".*", handle);
}

}  // namespace zt_sim
