#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace vexa::cli {

// Command-line words: positional arguments and "--name value" options (a flag has no
// value when listed in `flags`). An option may repeat; all its values are kept.
class Args {
public:
    Args(const std::vector<std::string>& words, const std::vector<std::string>& flags);

    bool has(const std::string& name) const { return options_.count(name) > 0; }
    std::string value(const std::string& name, const std::string& fallback = {}) const;
    std::vector<std::string> values(const std::string& name) const;
    const std::vector<std::string>& positional() const { return positional_; }
    // Every option in the order given, for options whose order matters (--buy, --sell).
    const std::vector<std::pair<std::string, std::string>>& ordered() const { return ordered_; }
    // Empty when the words were understood, else what was wrong.
    const std::string& error() const { return error_; }

private:
    std::map<std::string, std::vector<std::string>> options_;
    std::vector<std::string> positional_;
    std::vector<std::pair<std::string, std::string>> ordered_;
    std::string error_;
};

} // namespace vexa::cli
