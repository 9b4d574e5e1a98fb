// The interface scale at start-up: the display's own, times a factor only the user sets.
#include <gtest/gtest.h>

#include <QByteArray>

#include "app/runtime/application.h"
#include "support/log_capture.h"
#include "support/scoped_env.h"

namespace vorna::test {
namespace {

TEST(DisplayScale, AFactorTheUserSetIsKeptAndNoneBecomesOne) {
    const struct {
        const char* user;  // QT_SCALE_FACTOR as the user's session has it; null: not set
        const char* kept;
    } cases[] = {{nullptr, "1"}, {"", "1"}, {"1.5", "1.5"}, {"2", "2"}, {"0.75", "0.75"}};
    for (const auto& c : cases) {
        ScopedEnv env;
        if (c.user == nullptr) {
            env.unset("QT_SCALE_FACTOR");
        } else {
            env.set("QT_SCALE_FACTOR", c.user);
        }
        LogCapture log;
        followDisplayScale();
        EXPECT_EQ(qgetenv("QT_SCALE_FACTOR"), QByteArray(c.kept)) << (c.user ? c.user : "unset");
        EXPECT_EQ(log.messages(),
                  std::vector<std::string>{std::string("QT_SCALE_FACTOR=") + c.kept});
    }
}

}  // namespace
}  // namespace vorna::test
