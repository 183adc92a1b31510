#pragma once
// The checks a network read from a file (the reader, an initial network, a paste) passes before it is
// used: no node among its own parents, no directed cycle, and tables of probabilities: as many numbers as
// the table needs, none negative, each row summing to 1 within what six printed decimals lose.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace norvatek {

// A node that lies on a directed cycle of the parent lists (one list per node, a parent by its index),
// a node among its own parents included; -1 when the lists form no cycle.
long nodeOnCycle(const std::vector<std::vector<long>>& parents);

// Why the numbers of a TABLE cannot be a table of `rows` parent configurations by `values` values of the
// node: too few numbers, an entry that is negative or not a number, a row that does not sum to 1. Nothing
// when they can.
std::optional<std::string> tableFault(std::string_view node, const std::vector<double>& numbers, long rows,
                                      long values);

}  // namespace norvatek
