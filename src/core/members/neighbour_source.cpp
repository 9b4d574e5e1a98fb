#include "core/members/neighbour_source.h"

#include <array>
#include <cstdlib>
#include <utility>

#include "base/text.h"
#include "core/members/member_mac.h"
#include "core/whole_file.h"
#include "platform/platform.h"

namespace vorna {

namespace {

// A table of a few thousand entries is far below this.
constexpr uint64_t tableFileLimit = 4 * 1024 * 1024;

std::optional<Neighbour> entryOf(std::string_view line, std::string_view adapter) {
    // <address> dev <adapter> lladdr <mac> [router] <STATE>: the words looked at where they
    // lie, the table of hundreds of members being read every cycle while its window is open.
    std::array<std::string_view, 8> words;
    size_t count = 0;
    bool unresolved = false;
    forEachPiece(trimmed(line), ' ', [&](std::string_view word) {
        if (count < words.size())
            words[count] = word;
        ++count;
        unresolved = unresolved || word == "FAILED" || word == "INCOMPLETE";
    });
    if (count < 5 || unresolved || words[0].empty() || words[1] != "dev" || words[2] != adapter ||
        words[3] != "lladdr")
        return std::nullopt;
    const std::optional<MacAddress> mac = macValue(words[4]);
    if (!mac)
        return std::nullopt;
    return Neighbour{std::string(words[0]), *mac};
}

}  // namespace

std::vector<Neighbour> parseNeighbourTable(std::string_view table, std::string_view adapter) {
    std::vector<Neighbour> entries;
    forEachPiece(table, '\n', [&](std::string_view line) {
        if (std::optional<Neighbour> entry = entryOf(line, adapter))
            entries.push_back(std::move(*entry));
    });
    return entries;
}

NeighbourSource neighbourTableFile(std::filesystem::path path) {
    return [path = std::move(path)](std::string_view adapter) -> Result<std::vector<Neighbour>> {
        Result<std::string> table = readWholeFile(path, tableFileLimit);
        if (!table)
            return std::unexpected(table.error());
        return parseNeighbourTable(*table, adapter);
    };
}

NeighbourSource neighbourSourceFromEnvironment() {
    const char* file = std::getenv(neighbourTableVariable);
    if (file != nullptr && *file != '\0')
        return neighbourTableFile(file);
    return [](std::string_view adapter) { return platform::neighbours(adapter); };
}

}  // namespace vorna
