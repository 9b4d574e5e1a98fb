#pragma once
// The libcurl entry points the HTTP client calls, in one table. The program's table comes
// either from libcurl loaded by name the first time a transfer needs it, so that a start maps
// neither libcurl nor the two dozen libraries it brings, or from the linked library, as the
// build chooses (VORNA_LOAD_NETWORK_LIBRARIES_AT_RUN_TIME).
#include <curl/curl.h>

#include <string>

#include "base/error.h"
#include "platform/shared_library.h"

namespace vorna::http {

// The entry points, each as X(member, function): the member is named after the function
// without its "curl_" prefix. This list alone makes the table, its loading and its linked form.
#define VORNA_CURL_ENTRY_POINTS(X)      \
    X(globalInit, curl_global_init)     \
    X(easyInit, curl_easy_init)         \
    X(easyCleanup, curl_easy_cleanup)   \
    X(easyReset, curl_easy_reset)       \
    X(easySetopt, curl_easy_setopt)     \
    X(easyPerform, curl_easy_perform)   \
    X(easyGetinfo, curl_easy_getinfo)   \
    X(easyStrerror, curl_easy_strerror) \
    X(slistAppend, curl_slist_append)   \
    X(slistFreeAll, curl_slist_free_all)

struct CurlApi {
    VORNA_CURL_ENTRY_POINTS(VORNA_ENTRY_POINT_MEMBER)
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
