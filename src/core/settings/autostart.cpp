#include "core/settings/autostart.h"

#include "core/settings/autostart_entry.h"
#include "platform/login_start.h"
#include "platform/platform.h"

namespace vorna {

namespace fs = std::filesystem;

namespace {

// The name of the program's entry in the system's list, as the system's settings show it.
constexpr const char* kListName = "VORNA";

std::string utf8Of(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

class DesktopEntryAutostart : public Autostart {
  public:
    explicit DesktopEntryAutostart(fs::path file) : file_(std::move(file)) {}
    bool enabled() const override { return autostartEnabled(file_); }
    Outcome set(bool on, const fs::path& executable) override {
        return setAutostart(file_, on, executable);
    }

  private:
    fs::path file_;
};

class LoginListAutostart : public Autostart {
  public:
    explicit LoginListAutostart(std::string name) : name_(std::move(name)) {}
    bool enabled() const override {
        const auto entry = platform::readLoginStart(name_);
        return entry && *entry && !(*entry)->switchedOff;
    }
    Outcome set(bool on, const fs::path& executable) override {
        if (!on)
            return platform::removeLoginStart(name_);
        const auto command = loginListCommand(executable);
        if (!command)
            return std::unexpected(command.error());
        return platform::writeLoginStart(name_, *command);
    }

  private:
    std::string name_;
};

}  // namespace

std::unique_ptr<Autostart> desktopEntryAutostart(fs::path entryFile) {
    return std::make_unique<DesktopEntryAutostart>(std::move(entryFile));
}

std::unique_ptr<Autostart> loginListAutostart(std::string name) {
    return std::make_unique<LoginListAutostart>(std::move(name));
}

std::unique_ptr<Autostart> userAutostart() {
    if (fs::path entry = userAutostartFile(); !entry.empty())
        return desktopEntryAutostart(std::move(entry));
    if (platform::hasLoginStartList())
        return loginListAutostart(kListName);
    return nullptr;
}

Result<std::string> loginListCommand(const fs::path& executable) {
    const std::string path = utf8Of(executable);
    bool writable = !path.empty();
    for (const char c : path)
        writable = writable && c != '"' && static_cast<unsigned char>(c) >= 0x20 && c != 0x7f;
    if (!writable)
        return fail("\"" + path + "\" cannot be named in the login list");
    return "\"" + path + "\"";
}

}  // namespace vorna
