/*
 * Prepares the directory that clients of the simulated service look into. prepareHome reads back
 * the token and identity left by an earlier run, invents what is absent or unusable, and returns
 * both together with the address cut from the identity. The port file is written separately
 * through replaceFile, because the port is known only once the server is bound. Failures travel as
 * a text in the caller's error string, with an empty or false result.
 */
#include "sim_home.h"

#include <fstream>
#include <random>
#include <sstream>
#include <system_error>

namespace zt_sim {

namespace fs = std::filesystem;

namespace {

// The stream is closed before it is tested, because buffered bytes may reach the disk only then
// and a full disk would otherwise go unnoticed. A failed open shows up in the same test.
bool writeFile(const fs::path& path, std::string_view content, std::string& error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    out.close();
    if (!out) {
        error = "cannot write " + path.string();
        return false;
    }
    return true;
}

std::optional<std::string> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// A planet-shaped file: the world type, id and timestamp the simulated status reports,
// followed by filler. The program only compares and replaces it, never reads it.
std::string planetBytes() {
    // Both numbers go out as 8 bytes with the most significant first, as the shift runs from 56
    // down to 0. The whole is 1 + 8 + 8 + 256 = 273 bytes and the same on each call.
    std::string bytes;
    bytes += '\x01';
    const uint64_t worldId = 149604618;
    const uint64_t timestamp = 1644592324813;
    for (int shift = 56; shift >= 0; shift -= 8)
        bytes += static_cast<char>(worldId >> shift);
    for (int shift = 56; shift >= 0; shift -= 8)
        bytes += static_cast<char>(timestamp >> shift);
    for (int i = 0; i < 256; ++i)
        bytes += static_cast<char>((i * 37 + 11) & 0xff);
    return bytes;
}

constexpr const char* localConf =
    R"({"settings":{"allowTcpFallbackRelay":true,"defaultBondingPolicy":"active-backup",)"
    R"("policies":{"rapid-active-backup":{"basePolicy":"active-backup","failoverInterval":500}},)"
    R"("primaryPort":9993}})";

}  // namespace

// The alphabet must not be empty: size() - 1 would wrap round and the index would run past its
// end. Both bounds of the distribution are inclusive, hence the - 1.
std::string randomText(size_t length, std::string_view alphabet) {
    std::random_device device;
    std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
    std::string text;
    for (size_t i = 0; i < length; ++i)
        text += alphabet[pick(device)];
    return text;
}

std::optional<HomeFiles> prepareHome(const fs::path& home, std::string& error) {
    std::error_code failed;
    fs::create_directories(home, failed);
    if (failed) {
        error = "cannot create " + home.string() + ": " + failed.message();
        return std::nullopt;
    }

    HomeFiles files;
    // Like the real service, a restart keeps the token it made the first time, so clients that
    // read it at their start stay authorised.
    const fs::path tokenPath = home / "authtoken.secret";
    // An empty token file counts as missing, so the returned token has at least one character.
    if (auto existing = readFile(tokenPath); existing && !existing->empty()) {
        files.token = *existing;
    } else {
        files.token = randomText(24, "abcdefghijklmnopqrstuvwxyz0123456789");
    }
    if (!writeFile(tokenPath, files.token, error))
        return std::nullopt;
    fs::permissions(tokenPath, fs::perms::owner_read | fs::perms::owner_write,
                    fs::perm_options::replace, failed);

    const fs::path identityPath = home / "identity.public";
    // An identity is kept only if a colon follows its first 10 characters, since those become the
    // address; the size test comes first so that at(10) cannot throw on a short file.
    if (auto existing = readFile(identityPath);
        existing && existing->size() > 11 && existing->at(10) == ':') {
        files.publicIdentity = *existing;
    } else {
        files.publicIdentity = randomText(10, hexDigits) + ":0:" + randomText(128, hexDigits);
        if (!writeFile(identityPath, files.publicIdentity, error))
            return std::nullopt;
    }
    files.address = files.publicIdentity.substr(0, 10);

    // Existence alone decides here, so even an empty or edited file is left as it is.
    if (!fs::exists(home / "local.conf") && !writeFile(home / "local.conf", localConf, error)) {
        return std::nullopt;
    }
    if (!fs::exists(home / "planet") && !writeFile(home / "planet", planetBytes(), error)) {
        return std::nullopt;
    }
    return files;
}

bool replaceFile(const fs::path& path, std::string_view content, std::string& error) {
    // The temporary name stays in the same directory, as a rename cannot cross file systems.
    fs::path temporary = path;
    temporary += ".new";
    if (!writeFile(temporary, content, error))
        return false;
    std::error_code failed;
    fs::rename(temporary, path, failed);
    if (failed) {
        error = "cannot write " + path.string() + ": " + failed.message();
        return false;
    }
    return true;
}

bool writePortFile(const fs::path& home, int port, std::string& error) {
    return replaceFile(home / "zerotier-one.port", std::to_string(port), error);
}

}  // namespace zt_sim
