#pragma once

#include "cli/Args.h"

#include <functional>
#include <string>

namespace vexa::cli {

struct Command {
    const char* name;
    const char* usage;
    std::vector<std::string> flags;
    std::function<int(const Args&)> run;
};

int runSample(const Args& args);
int runChain(const Args& args);

// Reports a failure the way every subcommand does: the text on stderr, exit code 1.
int fail(const std::string& message);

} // namespace vexa::cli
