#pragma once
// The service's files in the simulator's home directory.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zt_sim {

struct HomeFiles {
    std::string token;           // content of authtoken.secret
    std::string address;         // the node's 10-hex-digit address
    std::string publicIdentity;  // content of identity.public
};

// Creates the directory when needed and writes a fresh random authtoken.secret (mode 0600).
// identity.public, local.conf and planet are written only when missing, so that a restart
// keeps the node's address, the user's settings and a planet file that was replaced.
// Returns nothing and sets error when a file cannot be written.
std::optional<HomeFiles> prepareHome(const std::filesystem::path& home, std::string& error);

// Writes the content to path.new and renames it over path, so that a reader, or a simulator
// stopped mid-write, never leaves a half-written file behind. Sets error on failure.
bool replaceFile(const std::filesystem::path& path, std::string_view content, std::string& error);

// Writes zerotier-one.port (the decimal port, no line break) through a rename, so a reader
// never sees it half-written.
bool writePortFile(const std::filesystem::path& home, int port, std::string& error);

// length characters drawn from alphabet with the system's random source.
std::string randomText(size_t length, std::string_view alphabet);

inline constexpr std::string_view hexDigits = "0123456789abcdef";

}  // namespace zt_sim
