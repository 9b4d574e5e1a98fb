/*
 * Checks how the update address is put together from a base and the version, and how the two
 * download addresses are chosen: an environment variable that holds text wins over the build
 * setting.
 */
#include "core/maintenance/download_addresses.h"

#include <gtest/gtest.h>

#include "core/app_version.h"
#include "core/build_settings.h"
#include "support/scoped_env.h"

namespace vorna {
namespace {

TEST(UpdateAddress, NamesTheFileThatTakesThisVersionToTheLatest) {
    EXPECT_EQ(updateAddress("http://update.example:8080", appVersion),
              "http://update.example:8080/tmp/file/mirel.exe.v0.2.2_to_Lastest");
}

TEST(DownloadAddresses, BuildSettingsUnlessTheEnvironmentSaysOtherwise) {
    test::ScopedEnv env;
    // Cleared first, so that values inherited from the shell running the tests cannot decide the
    // result.
    env.unset("VORNA_PLANET_URL").unset("VORNA_UPDATE_BASE_URL");
    EXPECT_EQ(planetURL(), build::planetURL);
    EXPECT_EQ(updateBaseURL(), build::updateBaseURL);

    env.set("VORNA_PLANET_URL", "https://roots.example/planet")
        .set("VORNA_UPDATE_BASE_URL", "http://127.0.0.1:9");
    EXPECT_EQ(planetURL(), "https://roots.example/planet");
    EXPECT_EQ(updateBaseURL(), "http://127.0.0.1:9");

    // An empty variable is no override.
    env.set("VORNA_PLANET_URL", "").set("VORNA_UPDATE_BASE_URL", "");
    EXPECT_EQ(planetURL(), build::planetURL);
    EXPECT_EQ(updateBaseURL(), build::updateBaseURL);
}

TEST(DownloadAddresses, PublishedPlanetIsFetchedFromThePathPlanet) {
    // Only the end of the path is fixed here; the host is left to the build's settings.
    EXPECT_TRUE(std::string_view(build::planetURL).ends_with("/planet"));
}

}  // namespace
}  // namespace vorna
