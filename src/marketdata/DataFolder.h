#pragma once

#include "model/DateTime.h"

#include <string_view>

namespace vexa {

// The trading day of an end-of-day data folder named "data_YYYYMMDD": year from the
// first four characters after "data_", month from the next two, day from the last two.
// None when the name holds no such day.
DateTime dataFolderDay(std::string_view folderName);

} // namespace vexa
