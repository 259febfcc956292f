#pragma once

// The floor under any reading of a quote file: its bytes read line by line and split at
// every comma, nothing converted. Returns the number of fields.
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

inline std::int64_t readAndSplit(const std::string& file, std::vector<std::string_view>& fields) {
    std::int64_t count = 0;
    std::istringstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        fields.clear();
        std::string_view rest(line);
        for (std::size_t comma = rest.find(','); comma != std::string_view::npos; comma = rest.find(',')) {
            fields.push_back(rest.substr(0, comma));
            rest.remove_prefix(comma + 1);
        }
        fields.push_back(rest);
        count += static_cast<std::int64_t>(fields.size());
    }
    return count;
}
