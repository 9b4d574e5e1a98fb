// The notifications choice: in effect at once, written to the settings file by a worker, so a
// slow or stuck write never holds up the GUI thread, and the file ends with the last choice.
#include <QTimer>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "core/settings/user_settings.h"
#include "shell_fixture.h"

namespace vorna {
namespace {

using namespace std::chrono_literals;

class SettingsWriteTest : public test::ShellTest {
  protected:
    // A write that waits until the test lets it go, and records what it was given where.
    struct HeldWrite {
        std::mutex lock;
        std::condition_variable changed;
        bool released = false;
        std::vector<bool> values;
        std::vector<std::thread::id> threads;
    };
    std::shared_ptr<HeldWrite> held_ = std::make_shared<HeldWrite>();

    void holdWrites() {
        writeSettings_ = [held = held_](const std::filesystem::path&,
                                        const UserSettings& settings) -> Outcome {
            std::unique_lock guard(held->lock);
            held->threads.push_back(std::this_thread::get_id());
            held->changed.wait(guard, [&] { return held->released; });
            held->values.push_back(settings.notifications);
            return {};
        };
    }
    void release() {
        std::lock_guard guard(held_->lock);
        held_->released = true;
        held_->changed.notify_all();
    }
    std::vector<bool> values() {
        std::lock_guard guard(held_->lock);
        return held_->values;
    }
};

TEST_F(SettingsWriteTest, AHeldWriteHoldsUpNeitherTheChoiceNorTheGuiThread) {
    holdWrites();
    buildWindows();
    const auto gui = std::this_thread::get_id();
    shell_->setNotifications(false);
    EXPECT_FALSE(shell_->trayStatus().notificationsOn());
    shell_->setNotifications(true);
    shell_->setNotifications(false);
    // The GUI thread still runs its events while the first write waits.
    bool ticked = false;
    QTimer::singleShot(0, [&] { ticked = true; });
    ASSERT_TRUE(test::waitUntil([&] { return ticked; }, 5s));
    EXPECT_TRUE(values().empty());

    release();
    ASSERT_TRUE(test::waitUntil([&] { return !values().empty() && !values().back(); }, 10s));
    shell_.reset();  // the shell waits for its writes
    std::lock_guard guard(held_->lock);
    EXPECT_FALSE(held_->values.back());
    for (const std::thread::id thread : held_->threads)
        EXPECT_NE(thread, gui);
}

TEST_F(SettingsWriteTest, TheChoiceReachesTheSettingsFile) {
    buildWindows();
    shell_->setNotifications(false);
    ASSERT_TRUE(test::waitUntil([] {
        const auto read = readUserSettings(userSettingsPath());
        return read && !read->notifications;
    }));
    shell_->setNotifications(true);
    ASSERT_TRUE(test::waitUntil([] {
        const auto read = readUserSettings(userSettingsPath());
        return read && read->notifications;
    }));
}

}  // namespace
}  // namespace vorna
