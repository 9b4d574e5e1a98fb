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
    // The adapter's name runs up to "lladdr": Windows names hold blanks ("ZeroTier One [...]").
    std::array<std::string_view, 16> words;
    size_t count = 0;
    size_t lladdr = 0;
    bool unresolved = false;
    const std::string_view text = trimmed(line);
    forEachPiece(text, ' ', [&](std::string_view word) {
        if (count < words.size())
            words[count] = word;
        if (word == "lladdr" && lladdr == 0 && count >= 3)
            lladdr = count;
        ++count;
        unresolved = unresolved || word == "FAILED" || word == "INCOMPLETE";
    });
    if (lladdr == 0 || lladdr + 1 >= std::min(count, words.size()) || unresolved ||
        words[0].empty() || words[1] != "dev")
        return std::nullopt;
    const char* nameStart = words[2].data();
    const char* nameEnd = words[lladdr - 1].data() + words[lladdr - 1].size();
    if (std::string_view(nameStart, static_cast<size_t>(nameEnd - nameStart)) != adapter)
        return std::nullopt;
    const std::optional<MacAddress> mac = macValue(words[lladdr + 1]);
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
