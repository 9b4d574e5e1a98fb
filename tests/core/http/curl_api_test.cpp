// The table of libcurl's entry points: the program's, and tables of libraries that cannot
// serve, which fail every download with the reason.
#include "core/http/curl_api.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "core/http/http_client.h"

namespace vorna::http {
namespace {

TEST(ProgramCurlApi, IsMadeOnceForAllThreadsAndHasEveryEntry) {
    // Each test runs in a process of its own, so these are the first calls.
    std::vector<const Result<CurlApi>*> seen(8, nullptr);
    {
        std::vector<std::jthread> threads;
        for (auto& slot : seen)
            threads.emplace_back([&slot] { slot = &programCurlApi(); });
    }
    for (const auto* table : seen)
        EXPECT_EQ(table, seen.front());
    const Result<CurlApi>& table = *seen.front();
    ASSERT_TRUE(table.has_value()) << table.error().text;
    for (const bool present :
         {table->globalInit != nullptr, table->easyInit != nullptr, table->easyCleanup != nullptr,
          table->easyReset != nullptr, table->easySetopt != nullptr, table->easyPerform != nullptr,
          table->easyGetinfo != nullptr, table->easyStrerror != nullptr,
          table->slistAppend != nullptr, table->slistFreeAll != nullptr}) {
        EXPECT_TRUE(present);
    }
}

TEST(UnusableCurlApi, FailsEveryDownloadWithTheReasonAndCallsNothingBack) {
    const struct {
        const char* library;
        std::string reason;  // what the error text goes on with, before the loader's words
    } cases[] = {
        {"libvorna-missing.so.0", "libvorna-missing.so.0 could not be loaded: "},
        // A library that is there but is not libcurl.
        {"libc.so.6", "curl_global_init is missing from libc.so.6: "},
    };
    for (const auto& c : cases) {
        const Result<CurlApi> table = loadCurlApi(c.library);
        ASSERT_FALSE(table.has_value()) << c.library;
        EXPECT_TRUE(table.error().text.starts_with(c.reason)) << table.error().text;

        bool calledBack = false;
        const auto result = downloadThrough(
            table, "http://127.0.0.1:9/planet?token=secret",
            [&](const ResponseHead&) { return calledBack = true; },
            [&](std::string_view) -> Outcome {
                calledBack = true;
                return {};
            });
        ASSERT_FALSE(result.has_value()) << c.library;
        EXPECT_EQ(
            result.error().text,
            "GET \"http://127.0.0.1:9/planet\": HTTP client set-up failed: " + table.error().text);
        EXPECT_EQ(result.error().kind, ErrorKind::Other);
        EXPECT_FALSE(calledBack) << c.library;
    }
}

}  // namespace
}  // namespace vorna::http
