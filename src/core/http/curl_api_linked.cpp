// The program's libcurl table, from the library the program is linked with.
#include "core/http/curl_api.h"

namespace vorna::http {

const Result<CurlApi>& programCurlApi() {
    // Set up once, by the first caller, while any other waits (a static's set-up is
    // thread-safe). Never destroyed, so a handle that outlives main still finds its table.
    static const Result<CurlApi>& table = *new Result<CurlApi>(initialisedCurlApi(CurlApi{
        .globalInit = &curl_global_init,
        .easyInit = &curl_easy_init,
        .easyCleanup = &curl_easy_cleanup,
        .easyReset = &curl_easy_reset,
        .easySetopt = &curl_easy_setopt,
        .easyPerform = &curl_easy_perform,
        .easyGetinfo = &curl_easy_getinfo,
        .easyStrerror = &curl_easy_strerror,
        .slistAppend = &curl_slist_append,
        .slistFreeAll = &curl_slist_free_all,
    }));
    return table;
}

}  // namespace vorna::http
