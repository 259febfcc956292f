/*
 * Turns the preferences' column-width text into one pixel width per column, and writes pixel
 * widths back in the same comma-separated form.
 */
#include "ui/ColumnWidths.h"

#include "model/Text.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace vexa {
namespace {

// A leading digit or "." marks a size. Anything else counts as a share: "*", text, an empty entry,
// or a sign such as "-5".
bool startsWithNumber(std::string_view s) {
    return !s.empty() && (std::isdigit(static_cast<unsigned char>(s.front())) || s.front() == '.');
}

} // namespace

std::vector<int> columnWidths(std::string_view form, int columns, int tableWidth) {
    std::vector<int> widths(static_cast<std::size_t>(std::max(columns, 0)), -1);
    // Entries past `columns` are ignored. Columns with no entry take a share.
    const int entries = form.empty() ? 0 : text::countFields(form, ',');
    int used = 0, shares = 0;
    for (int i = 0; i < columns; ++i) {
        const std::string_view entry =
            i < entries ? text::trim(text::field(form, ',', i + 1)) : std::string_view();
        int& width = widths[static_cast<std::size_t>(i)];
        if (startsWithNumber(entry)) {
            const double n = text::val(entry);
            // With "58,10%,*" in 4 columns and a 500-pixel table: 58 pixels, then
            // floor(500*10/100) = 50.
            width = entry.back() == '%' ? static_cast<int>(std::floor(tableWidth * n / 100.0))
                                        : static_cast<int>(std::lround(n));
            width = std::clamp(width, 0, 100000);
            used += width;
        } else {
            ++shares;
        }
    }
    // In the same trace, (500-108)/2 = 196 for each of the last two columns. A remainder is
    // dropped, and oversized fixed columns leave shares of 0.
    const int share = shares > 0 ? std::max(0, tableWidth - used) / shares : 0;
    for (int& width : widths)
        if (width < 0) width = share;
    return widths;
}

std::string columnWidthsText(const std::vector<int>& widths) {
    std::string out;
    for (std::size_t i = 0; i < widths.size(); ++i) {
        if (i > 0) out += ',';
        out += std::to_string(widths[i]);
    }
    return out;
}

} // namespace vexa
