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

// The words of a line, one after another, without copying them: the table of hundreds of
// members is read every cycle while its window is open.
class Words {
  public:
    explicit Words(std::string_view line) : rest_(trimmed(line)) {}
    std::string_view next() {
        const size_t blank = rest_.find(' ');
        const std::string_view word = rest_.substr(0, blank);
        rest_ = blank == std::string_view::npos ? std::string_view() : rest_.substr(blank + 1);
        return word;
    }
    bool done() const { return rest_.empty(); }

  private:
    std::string_view rest_;
};

std::optional<Neighbour> entryOf(std::string_view line, std::string_view adapter) {
    // <address> dev <adapter> lladdr <mac> [router] <STATE>
    Words words(line);
    const std::string_view address = words.next();
    if (address.empty() || words.next() != "dev" || words.next() != adapter ||
        words.next() != "lladdr")
        return std::nullopt;
    const std::optional<MacAddress> mac = macValue(words.next());
    if (!mac)
        return std::nullopt;
    while (!words.done()) {
        const std::string_view word = words.next();
        if (word == "FAILED" || word == "INCOMPLETE")
            return std::nullopt;
    }
    return Neighbour{std::string(address), *mac};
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
