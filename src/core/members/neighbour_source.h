#pragma once
// Where the members view reads an adapter's neighbour table: the operating system's, or, for
// the demo and the tests where no member of a simulated network is ever on the wire, a file in
// the form `ip neigh` prints that the environment variable VORNA_NEIGHBOUR_TABLE names. The
// variable changes nothing else, and nothing at all while it is not set.
#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/neighbour.h"

namespace vorna {

using NeighbourSource = std::function<Result<std::vector<Neighbour>>(std::string_view adapter)>;

inline constexpr const char* neighbourTableVariable = "VORNA_NEIGHBOUR_TABLE";

// platform::neighbours, or the file that VORNA_NEIGHBOUR_TABLE names when it is set and not
// empty.
NeighbourSource neighbourSourceFromEnvironment();

// The entries of adapter in a table of lines "<address> dev <adapter> lladdr <mac> <STATE>"
// (what `ip neigh` prints; the adapter's name may hold blanks, as Windows names do). Lines of
// other adapters, without a 6-byte lladdr, or whose state is FAILED or INCOMPLETE are left
// out; a line of another form is skipped.
std::vector<Neighbour> parseNeighbourTable(std::string_view table, std::string_view adapter);

// The same read from a file, read afresh at every call (its writer may replace it any time).
NeighbourSource neighbourTableFile(std::filesystem::path path);

}  // namespace vorna
