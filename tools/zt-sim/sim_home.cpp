/*
 * Lays out the home directory that the service's clients read and keeps it stable over restarts.
 * prepareHome runs first: it takes over what an earlier run left, makes up whatever is missing and
 * hands the token and the identity to the caller. Files that change while the simulator runs go
 * through replaceFile, which swaps a finished file into place. A failed write comes back as a
 * false or empty result with a text in error.
 */
#include "sim_home.h"

#include <cstdint>
#include <fstream>
#include <random>
#include <sstream>
#include <system_error>

namespace zt_sim {

namespace fs = std::filesystem;

namespace {

bool writeFile(const fs::path& path, std::string_view content, std::string& error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    out.close();
    // One check after close() covers all steps: a failed open or write leaves the stream failed,
    // and close() flushes the buffer, so a full disk may show only here.
    if (!out) {
        error = "cannot write " + path.string();
        return false;
    }
    return true;
}

// Gives nothing when the file cannot be opened; an empty file gives an empty string, which
// prepareHome has to test for itself.
std::optional<std::string> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// Appends the lowest size bytes, most significant first: 9993 (0x2709) in 2 bytes becomes 27 09.
void appendBigEndian(std::string& bytes, uint64_t value, int size) {
    for (int shift = 8 * (size - 1); shift >= 0; shift -= 8)
        bytes += static_cast<char>(value >> shift);
}

// Filler for the keys and the signature: the program checks only the file's layout.
void appendFiller(std::string& bytes, size_t size, unsigned seed) {
    for (size_t i = 0; i < size; ++i)
        bytes += static_cast<char>((i * 37 + seed * 101 + 11) & 0xff);
}

// A planet laid out as the published one: the world id and timestamp the simulated status
// reports, four roots with an IPv4 and an IPv6 endpoint each (570 bytes).
std::string planetBytes() {
    std::string bytes;
    bytes += '\x01';  // a planet
    // SimState::status repeats the id and the timestamp as literals, so change them together; a
    // home that already has a planet keeps its old numbers.
    appendBigEndian(bytes, 149604618, 8);
    appendBigEndian(bytes, 1644592324813, 8);
    appendFiller(bytes, 64, 1);  // the key that signs updates
    appendFiller(bytes, 96, 2);  // the signature
    constexpr int roots = 4;
    bytes += static_cast<char>(roots);
    // Each root takes 98 bytes: 72 up to the IPv4 endpoint, then 7 and 19 for the two endpoints.
    // With the 178 bytes before the loop that makes 178 + 4 * 98 = 570.
    for (int r = 0; r < roots; ++r) {
        appendBigEndian(bytes, 0xcafe000000ull + static_cast<uint64_t>(r), 5);  // address
        bytes += '\0';                                                          // identity type
        appendFiller(bytes, 64, 3 + static_cast<unsigned>(r));                  // public key
        bytes += '\0';                                                          // no private key
        bytes += '\x02';
        bytes += '\x04';  // 192.0.2.(r+1) port 9993
        appendBigEndian(bytes, 0xc0000201u + static_cast<unsigned>(r), 4);
        appendBigEndian(bytes, 9993, 2);
        bytes += '\x06';  // 2001:db8::(r+1) port 9993
        appendBigEndian(bytes, 0x20010db800000000ull, 8);
        appendBigEndian(bytes, 1 + static_cast<uint64_t>(r), 8);
        appendBigEndian(bytes, 9993, 2);
    }
    return bytes;
}

constexpr const char* localConf =
    R"({"settings":{"allowTcpFallbackRelay":true,"defaultBondingPolicy":"active-backup",)"
    R"("policies":{"rapid-active-backup":{"basePolicy":"active-backup","failoverInterval":500}},)"
    R"("primaryPort":9993}})";

}  // namespace

// The alphabet must not be empty: the distribution includes both ends, and size() - 1 would wrap
// round to a huge index.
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
    if (auto existing = readFile(tokenPath); existing && !existing->empty()) {
        files.token = *existing;
    } else {
        files.token = randomText(24, "abcdefghijklmnopqrstuvwxyz0123456789");
    }
    if (!writeFile(tokenPath, files.token, error))
        return std::nullopt;
    // Runs at every start, so a token file kept from before is narrowed to its owner too.
    fs::permissions(tokenPath, fs::perms::owner_read | fs::perms::owner_write,
                    fs::perm_options::replace, failed);

    const fs::path identityPath = home / "identity.public";
    // The address is cut from the first 10 characters, so a file is kept only if a colon follows
    // them; the size is tested first because at(10) throws on a shorter text.
    if (auto existing = readFile(identityPath);
        existing && existing->size() > 11 && existing->at(10) == ':') {
        files.publicIdentity = *existing;
    } else {
        files.publicIdentity = randomText(10, hexDigits) + ":0:" + randomText(128, hexDigits);
        if (!writeFile(identityPath, files.publicIdentity, error))
            return std::nullopt;
    }
    files.address = files.publicIdentity.substr(0, 10);

    if (!fs::exists(home / "local.conf") && !writeFile(home / "local.conf", localConf, error)) {
        return std::nullopt;
    }
    if (!fs::exists(home / "planet") && !writeFile(home / "planet", planetBytes(), error)) {
        return std::nullopt;
    }
    return files;
}

// The temporary file lies beside the target, which keeps the rename within one directory. Its name
// is fixed, so two writers of the same path must not overlap.
bool replaceFile(const fs::path& path, std::string_view content, std::string& error) {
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
