#include "core/members/neighbour_source.h"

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
    const std::vector<std::string> words = splitAtBlanks(trimmed(line));
    // <address> dev <adapter> lladdr <mac> [router] <STATE>
    if (words.size() < 5 || words[1] != "dev" || words[2] != adapter || words[3] != "lladdr")
        return std::nullopt;
    for (size_t i = 5; i < words.size(); ++i) {
        if (words[i] == "FAILED" || words[i] == "INCOMPLETE")
            return std::nullopt;
    }
    const std::optional<MacAddress> mac = macValue(words[4]);
    if (!mac || words[0].empty())
        return std::nullopt;
    return Neighbour{words[0], *mac};
}

}  // namespace

std::vector<Neighbour> parseNeighbourTable(std::string_view table, std::string_view adapter) {
    std::vector<Neighbour> entries;
    while (!table.empty()) {
        const size_t end = table.find('\n');
        if (std::optional<Neighbour> entry = entryOf(table.substr(0, end), adapter))
            entries.push_back(std::move(*entry));
        table = end == std::string_view::npos ? std::string_view() : table.substr(end + 1);
    }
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
