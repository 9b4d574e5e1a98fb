#include "core/http/curl_api.h"

namespace vorna::http {

Result<CurlApi> loadCurlApi(const std::string& libraryName) {
    const auto loaded = platform::loadEntryPoints<CurlApi>(
        libraryName,
        [](auto& lookup, CurlApi& api) { VORNA_CURL_ENTRY_POINTS(VORNA_ENTRY_POINT_LOOKUP) });
    if (!loaded)
        return loaded;
    return initialisedCurlApi(*loaded);
}

Result<CurlApi> initialisedCurlApi(const CurlApi& api) {
    // Thread-safe since libcurl 7.84, and counted: a second table of the same library only
    // raises the count, which nothing ever lowers.
    const CURLcode result = api.globalInit(CURL_GLOBAL_ALL);
    // The failure text comes from the table too, so easyStrerror has to be filled in before this
    // function is called.
    if (result != CURLE_OK)
        return fail(api.easyStrerror(result));
    return api;
}

}  // namespace vorna::http
