#pragma once
// Process-wide settings changed for the life of an object and put back afterwards: environment
// variables, the working directory and the file-creation mask. Use from the test's main thread
// before starting work that reads them.
#include <sys/types.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace vorna::test {

// The system's own calls behind these classes (system_calls_posix.cpp or _win.cpp). The
// environment is changed both for the C library's getenv and for the system's own lookups.
void setEnvironmentVariable(const std::string& name, const std::string& value);
void unsetEnvironmentVariable(const std::string& name);
// Sets the file-creation mask and returns the previous one.
mode_t exchangeUmask(mode_t mask);

class ScopedEnv {
  public:
    ScopedEnv() = default;
    ~ScopedEnv() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second) {
                setEnvironmentVariable(it->first, *it->second);
            } else {
                unsetEnvironmentVariable(it->first);
            }
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

    ScopedEnv& set(const std::string& name, const std::string& value) {
        remember(name);
        setEnvironmentVariable(name, value);
        return *this;
    }
    ScopedEnv& unset(const std::string& name) {
        remember(name);
        unsetEnvironmentVariable(name);
        return *this;
    }

  private:
    void remember(const std::string& name) {
        const char* value = std::getenv(name.c_str());
        saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

class ScopedWorkingDirectory {
  public:
    explicit ScopedWorkingDirectory(const std::filesystem::path& directory)
        : old_(std::filesystem::current_path()) {
        std::filesystem::current_path(directory);
    }
    ~ScopedWorkingDirectory() {
        std::error_code ignored;
        std::filesystem::current_path(old_, ignored);
    }
    ScopedWorkingDirectory(const ScopedWorkingDirectory&) = delete;
    ScopedWorkingDirectory& operator=(const ScopedWorkingDirectory&) = delete;

  private:
    std::filesystem::path old_;
};

// The mask that takes permission bits away from every file and directory the process creates.
class ScopedUmask {
  public:
    explicit ScopedUmask(mode_t mask) : old_(exchangeUmask(mask)) {}
    ~ScopedUmask() { exchangeUmask(old_); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

  private:
    mode_t old_;
};

}  // namespace vorna::test
