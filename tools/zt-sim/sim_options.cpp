/*
 * Turns the argument list into Options in one pass from left to right, stopping at the first
 * mistake with a text for the user. Options come as name and value pairs, --set-status taking two
 * values, and a repeated option overrides the earlier one. Numbers go through parseCount, which
 * holds the ranges.
 */
#include "sim_options.h"

#include <charconv>

namespace zt_sim {

namespace {
// The whole text must be a number: from_chars stops at the x of "12x", so end falls short and the
// text is refused. Empty and overflowing texts fail through error. out changes only on success.
bool parseCount(const std::string& text, int low, int high, int& out) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high) {
        return false;
    }
    out = value;
    return true;
}
}  // namespace

Parsed parseOptions(const std::vector<std::string>& arguments) {
    Options options;
    bool haveHome = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& name = arguments[i];
        // An empty result with an empty error means help: main then prints the usage to stdout and
        // exits with 0 instead of 2.
        if (name == "--help" || name == "-h")
            return {std::nullopt, ""};
        if (i + 1 >= arguments.size())
            return {std::nullopt, name + " needs a value"};
        const std::string& value = arguments[++i];
        if (name == "--home") {
            if (value.empty())
                return {std::nullopt, "--home needs a directory"};
            options.home = value;
            haveHome = true;
        } else if (name == "--port") {
            if (!parseCount(value, 0, 65535, options.port)) {
                return {std::nullopt, "--port needs a number from 0 to 65535"};
            }
        } else if (name == "--networks") {
            if (!parseCount(value, 0, 100000, options.networks)) {
                return {std::nullopt, "--networks needs a number from 0 to 100000"};
            }
        } else if (name == "--peers") {
            if (!parseCount(value, 0, 100000, options.peers)) {
                return {std::nullopt, "--peers needs a number from 0 to 100000"};
            }
        } else if (name == "--members") {
            if (!parseCount(value, 0, 10000, options.members)) {
                return {std::nullopt, "--members needs a number from 0 to 10000"};
            }
        } else if (name == "--set-status") {
            if (i + 1 >= arguments.size())
                return {std::nullopt, "--set-status needs a network id and a status"};
            options.setStatus = std::make_pair(value, arguments[++i]);
        } else if (name == "--names") {
            options.names.clear();
            size_t start = 0;
            while (true) {
                const size_t comma = value.find(',', start);
                // Empty parts count: "A,,C" gives three names, the second empty, which leaves the
                // second network nameless. After the last comma the length is oversized and substr
                // cuts it to the rest.
                options.names.push_back(value.substr(start, comma - start));
                if (comma == std::string::npos)
                    break;
                start = comma + 1;
            }
        } else {
            return {std::nullopt, "unknown option " + name};
        }
    }
    if (!haveHome)
        return {std::nullopt, "--home is required"};
    return {options, ""};
}

}  // namespace zt_sim
