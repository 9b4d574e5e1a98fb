// Telling an unreadable token from a refused one, with the token files read again once and
// the refusal logged once per change.
#include "core/service/access_watch.h"

#include <gtest/gtest.h>

#include "core/service/context.h"
#include "platform/platform.h"
#include "support/log_capture.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace vorna {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::writeFile;

const Outcome accepted{};
const Outcome refused =
    std::unexpected(Error::fromHttpStatus(401, "HTTP 401 Unauthorized: GET /network"));
const Outcome refusedConnection =
    std::unexpected(Error("connection refused", ErrorKind::ConnectionRefused));

class AccessWatchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The user's copy of the token in the user's folder: the home on Linux, the local
        // application data on Windows.
        env.set("VORNA_SERVICE_HOME", serviceHome.path().string())
            .set("HOME", userHome.path().string())
            .set("LOCALAPPDATA", userHome.path().string());
        ztCtrlInfo.reset();
    }
    void TearDown() override { ztCtrlInfo.reset(); }

    static fs::path tokenCopy() { return *platform::userTokenCopyPath(); }

    size_t refusalLines() const {
        size_t count = 0;
        for (const auto& line : log.messages())
            count += line.find("HTTP 401") != std::string::npos;
        return count;
    }

    TempDir serviceHome;
    TempDir userHome;
    test::ScopedEnv env;
    test::LogCapture log;
};

TEST_F(AccessWatchTest, AStaleCopyIsRefusedOnceTheFilesWereReadAgain) {
    writeFile(tokenCopy(), "stale");
    ztCtrlInfo.setToken("stale");
    AccessWatch watch(true);
    EXPECT_EQ(watch.problem(), AccessProblem::None);

    EXPECT_EQ(watch.afterRefresh(refused), AccessProblem::TokenRefused);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(watch.afterRefresh(refused), AccessProblem::TokenRefused);
    EXPECT_EQ(watch.afterRefresh(refusedConnection), AccessProblem::TokenRefused);
    EXPECT_EQ(refusalLines(), 1u);
    EXPECT_EQ(log.levelsAndMessages().back(),
              "ERROR\tservice access:HTTP 401 Unauthorized: GET /network: the token is refused");
    for (const auto& line : log.lines())
        EXPECT_EQ(line.find("stale"), std::string::npos) << line;

    // A fresh copy: the next refresh is let in, and a later refusal is logged again.
    writeFile(tokenCopy(), "fresh");
    ztCtrlInfo.setToken("fresh");
    watch.tokenInstalled();
    EXPECT_EQ(watch.afterRefresh(accepted), AccessProblem::None);
    EXPECT_EQ(watch.afterRefresh(refused), AccessProblem::TokenRefused);
    EXPECT_EQ(refusalLines(), 2u);
}

TEST_F(AccessWatchTest, ACopyRenewedByHandIsTriedBeforeTheLineShows) {
    ztCtrlInfo.setToken("stale");
    writeFile(tokenCopy(), "renewed");
    AccessWatch watch(true);
    EXPECT_EQ(watch.afterRefresh(refused), AccessProblem::None);
    EXPECT_EQ(ztCtrlInfo.token(), "renewed");
    EXPECT_EQ(watch.afterRefresh(accepted), AccessProblem::None);
    EXPECT_EQ(refusalLines(), 0u);
}

TEST_F(AccessWatchTest, NoReadableTokenFileIsToldApartFromARefusal) {
    AccessWatch watch(false);
    EXPECT_EQ(watch.problem(), AccessProblem::TokenUnreadable);
    EXPECT_EQ(watch.afterRefresh(refusedConnection), AccessProblem::TokenUnreadable);
    EXPECT_EQ(watch.afterRefresh(refused), AccessProblem::TokenUnreadable);
    EXPECT_EQ(watch.afterRefresh(refused), AccessProblem::TokenUnreadable);

    // The service's own file becomes readable (say, its mode was changed): read on the next
    // refusal after an accepted refresh, not every second.
    EXPECT_EQ(watch.afterRefresh(accepted), AccessProblem::None);  // a built-in token worked
    writeFile(serviceHome / "authtoken.secret", "from-service");
    EXPECT_EQ(watch.afterRefresh(refused), AccessProblem::None);
    EXPECT_EQ(ztCtrlInfo.token(), "from-service");
    EXPECT_EQ(watch.afterRefresh(refused), AccessProblem::TokenRefused);
}

}  // namespace
}  // namespace vorna
