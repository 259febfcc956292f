#include "marketdata/DataFolder.h"

#include "model/Text.h"

namespace vexa {

DateTime dataFolderDay(std::string_view name) {
    const std::size_t at = name.find("data_");
    if (at == std::string_view::npos) return {};
    const std::string_view digits = name.substr(at + 5);
    if (digits.size() < 8) return {};
    const int year = static_cast<int>(text::val(digits.substr(0, 4)));
    const int month = static_cast<int>(text::val(digits.substr(4, 2)));
    const int day = static_cast<int>(text::val(digits.substr(digits.size() - 2)));
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > 31) return {};
    const DateTime d = DateTime::fromFields(year, month, day);
    return d.month() == month ? d : DateTime();
}

} // namespace vexa
