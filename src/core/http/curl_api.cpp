/*
 * Opens libcurl by name, fills the table with its entry points and runs the global set-up through
 * that same table, so whoever receives a table from here can create handles at once.
 */
#include "core/http/curl_api.h"

#include "platform/shared_library.h"

namespace vorna::http {

Result<CurlApi> loadCurlApi(const std::string& libraryName) {
    const auto library = platform::SharedLibrary::open(libraryName);
    if (!library)
        return std::unexpected(library.error());
    CurlApi api;
    platform::EntryPointLookup find(*library);
    find(api.globalInit, "curl_global_init");
    find(api.easyInit, "curl_easy_init");
    find(api.easyCleanup, "curl_easy_cleanup");
    find(api.easyReset, "curl_easy_reset");
    find(api.easySetopt, "curl_easy_setopt");
    find(api.easyPerform, "curl_easy_perform");
    find(api.easyGetinfo, "curl_easy_getinfo");
    find(api.easyStrerror, "curl_easy_strerror");
    find(api.slistAppend, "curl_slist_append");
    find(api.slistFreeAll, "curl_slist_free_all");
    // Asked once after the last lookup, and before the set-up, which calls through globalInit
    // straight away.
    if (!find.outcome())
        return std::unexpected(find.outcome().error());
    return initialisedCurlApi(api);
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
