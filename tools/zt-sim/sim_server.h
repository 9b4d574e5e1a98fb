#pragma once
// The simulated local API: routes, the token check and the answers' status codes.
#include <httplib.h>

#include <string>

#include "sim_state.h"

namespace zt_sim {

// Installs the API on server. Requests need the token as the query parameter "auth" or the
// header X-ZT1-Auth; without it they get 401 with "{}". Unknown paths and ids that are not
// 16 hex digits get 404 with an empty body.
//   GET /status, GET /peer, GET /network, GET /network/<id>,
//   POST /network/<id> (join, or change the allow flags), DELETE /network/<id> (leave),
//   and the simulator's own PUT /zt-sim/network/<id>/status (body: the new status word;
//   400 for a word the service does not use).
void installRoutes(httplib::Server& server, SimState& state, std::string token);

}  // namespace zt_sim
