#pragma once

#include <string>

namespace vexa {

// The outcome of reading or writing one file. `message` is the text to show the user
// (empty when there is nothing to say); it may come with ok == true as a warning.
struct FileResult {
    bool ok = true;
    std::string message;
};

} // namespace vexa
