#pragma once
// The libcurl entry points the HTTP client calls, in one table. The program's table comes
// either from libcurl loaded by name the first time a transfer needs it, so that a start maps
// neither libcurl nor the two dozen libraries it brings, or from the linked library, as the
// build chooses (VORNA_LOAD_NETWORK_LIBRARIES_AT_RUN_TIME).
#include <curl/curl.h>

#include <string>

#include "base/error.h"

namespace vorna::http {

// Named after the functions without their "curl_" prefix: libcurl's headers define some of
// those names as macros.
struct CurlApi {
    decltype(&curl_global_init) globalInit = nullptr;
    decltype(&curl_easy_init) easyInit = nullptr;
    decltype(&curl_easy_cleanup) easyCleanup = nullptr;
    decltype(&curl_easy_reset) easyReset = nullptr;
    decltype(&curl_easy_setopt) easySetopt = nullptr;
    decltype(&curl_easy_perform) easyPerform = nullptr;
    decltype(&curl_easy_getinfo) easyGetinfo = nullptr;
    decltype(&curl_easy_strerror) easyStrerror = nullptr;
    decltype(&curl_slist_append) slistAppend = nullptr;
    decltype(&curl_slist_free_all) slistFreeAll = nullptr;
};

// The table every transfer of the program uses, made on the first call (from whichever thread
// gets there first; the others wait for it) and kept for the life of the process, library and
// all. When libcurl cannot be loaded or set up, every call returns the same error.
const Result<CurlApi>& programCurlApi();

// A table of its own from the library of this bare name, loaded now, with libcurl's global
// state set up. Fails with the loader's error ("<name> could not be loaded: ...") when the
// library or one of the entry points is missing. programCurlApi() loads through this too;
// tests ask it for a library that does not exist.
Result<CurlApi> loadCurlApi(const std::string& libraryName);

// The table with libcurl's global state set up, or libcurl's reason why that failed.
Result<CurlApi> initialisedCurlApi(const CurlApi& api);

}  // namespace vorna::http
