#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vexa {

// Column widths as the preferences keep them: one entry per column, separated by ",":
// a number of pixels ("58"), a percentage of the table's width ("10%"), or "*" for an
// equal share of what the other columns leave. Missing or unreadable entries count as
// "*". Returns `columns` widths in pixels for a table `tableWidth` pixels wide.
std::vector<int> columnWidths(std::string_view form, int columns, int tableWidth);

// The widths in pixels, in the same form ("58,29,58").
std::string columnWidthsText(const std::vector<int>& widths);

} // namespace vexa
