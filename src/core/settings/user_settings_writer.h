#pragma once
// The settings file kept up with the user's choices from a thread that is not the GUI's: a
// choice is handed over at once, and the write itself runs where it may take its time.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>

#include "base/error.h"
#include "core/settings/user_settings.h"

namespace vorna {

class UserSettingsWriter {
  public:
    using Write = std::function<Outcome(const std::filesystem::path&, const UserSettings&)>;

    explicit UserSettingsWriter(std::filesystem::path file, Write write = writeUserSettings);

    // The newest choice; returns at once.
    void offer(const UserSettings& settings);

    // Writes the newest choice offered, unless it is written already. Writes run one at a time,
    // so the file ends with the last choice in whatever order the callers come. A refusal to
    // rewrite the file (kind TooLarge, see writeUserSettings) is logged the first time only, as
    // every later choice meets the same file; other failures each time.
    void writeNewest();

  private:
    const std::filesystem::path file_;
    const Write write_;

    std::mutex offerLock_;  // newest_ and offered_
    UserSettings newest_;
    uint64_t offered_ = 0;

    std::mutex writeLock_;  // one write at a time; written_ and refusalLogged_
    uint64_t written_ = 0;
    bool refusalLogged_ = false;
};

}  // namespace vorna
