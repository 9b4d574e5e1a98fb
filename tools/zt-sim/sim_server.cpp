#include "sim_server.h"

#include <cctype>
#include <optional>

namespace zt_sim {

namespace {

using nlohmann::json;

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

}  // namespace

void installRoutes(httplib::Server& server, SimState& state, std::string token) {
    const auto handle = [&state, token](const httplib::Request& req, httplib::Response& res) {
        if (!authorised(req, token)) {
            answerJson(res, 401, json::object());
            return;
        }
        const std::string path = req.target.substr(0, req.target.find('?'));
        if (req.method == "GET") {
            if (path == "/status")
                return answerJson(res, 200, state.status());
            if (path == "/peer")
                return answerJson(res, 200, state.peerList());
            if (path == "/network")
                return answerJson(res, 200, state.networkList());
            if (const auto id = networkIdOf(path)) {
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
    server.Get(".*", handle)
        .Post(".*", handle)
        .Delete(".*", handle)
        .Put(".*", handle)
        .Patch(".*", handle)
        .Options(".*", handle);
}

}  // namespace zt_sim
