// The program's libcurl table, loaded by name on first use.
#include "core/build_settings.h"
#include "core/http/curl_api.h"

namespace vorna::http {

const Result<CurlApi>& programCurlApi() {
    // Made once, by the first caller, while any other waits (a static's set-up is
    // thread-safe). Never destroyed, so a handle that outlives main still finds its table.
    static const Result<CurlApi>& table = *new Result<CurlApi>(loadCurlApi(build::curlLibraryName));
    return table;
}

}  // namespace vorna::http
