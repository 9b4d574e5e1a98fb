#include "core/settings/user_settings_writer.h"

#include "core/log/logger.h"

namespace vorna {

UserSettingsWriter::UserSettingsWriter(std::filesystem::path file, Write write)
    : file_(std::move(file)), write_(std::move(write)) {}

void UserSettingsWriter::offer(const UserSettings& settings) {
    std::lock_guard guard(offerLock_);
    newest_ = settings;
    ++offered_;
}

void UserSettingsWriter::writeNewest() {
    std::lock_guard writing(writeLock_);
    UserSettings settings;
    uint64_t choice = 0;
    {
        std::lock_guard guard(offerLock_);
        settings = newest_;
        choice = offered_;
    }
    if (choice == written_)
        return;
    written_ = choice;
    const Outcome written = write_(file_, settings);
    if (written)
        return;
    if (written.error().kind != ErrorKind::TooLarge) {
        LogError(written.error());
    } else if (!refusalLogged_) {
        refusalLogged_ = true;
        LogError(written.error());
    }
}

}  // namespace vorna
