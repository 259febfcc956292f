/*
 * Splits command-line words into positional arguments and named options, keeping each option's
 * values by name and also in the order given; value() reads the last of a repeated option,
 * values() all of them.
 */
#include "cli/Args.h"

#include <algorithm>

namespace vexa::cli {

Args::Args(const std::vector<std::string>& words, const std::vector<std::string>& flags) {
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& w = words[i];
        // A bare "--" is kept as a positional word, not read as an option with an empty name.
        if (w.rfind("--", 0) != 0 || w.size() == 2) {
            positional_.push_back(w);
            continue;
        }
        std::string name = w.substr(2);
        const std::size_t eq = name.find('=');
        std::string value;
        if (eq != std::string::npos) {
            value = name.substr(eq + 1);
            name.resize(eq);
        } else if (std::find(flags.begin(), flags.end(), name) != flags.end()) {
            // a flag: no value
        } else if (i + 1 < words.size()) {
            // The next word is taken even when it starts with "--", so "--a --b" gives a the value
            // "--b".
            value = words[++i];
        } else {
            error_ = "missing value for --" + name;
            continue;
        }
        options_[name].push_back(value);
        ordered_.emplace_back(name, value);
    }
}

std::string Args::value(const std::string& name, const std::string& fallback) const {
    const auto it = options_.find(name);
    return it == options_.end() || it->second.empty() ? fallback : it->second.back();
}

std::vector<std::string> Args::values(const std::string& name) const {
    const auto it = options_.find(name);
    return it == options_.end() ? std::vector<std::string>{} : it->second;
}

} // namespace vexa::cli
