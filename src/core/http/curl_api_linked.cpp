// The program's libcurl table, from the library the program is linked with.
#include "core/http/curl_api.h"

namespace vorna::http {

const Result<CurlApi>& programCurlApi() {
    // Set up once, by the first caller, while any other waits (a static's set-up is
    // thread-safe). Never destroyed, so a handle that outlives main still finds its table.
    static const Result<CurlApi>& table = *new Result<CurlApi>(
        initialisedCurlApi(CurlApi{VORNA_CURL_ENTRY_POINTS(VORNA_ENTRY_POINT_LINKED)}));
    return table;
}

}  // namespace vorna::http
