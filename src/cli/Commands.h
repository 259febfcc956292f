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
int runPortfolio(const Args& args);
int runEod(const Args& args);
int runHistory(const Args& args);
int runValue(const Args& args);
int runCurve(const Args& args);
int runChart(const Args& args);
int runTimeBlocks(const Args& args);
int runReadings(const Args& args);
int runSearch(const Args& args);
int runFetch(const Args& args);
int runDownloadEod(const Args& args);
int runReplay(const Args& args);

// Reports a failure the way every subcommand does: the text on stderr, exit code 1.
// Control characters of the text (from a file or a server) are written escaped.
int fail(const std::string& message);
// A warning on stderr, its control characters escaped as fail() escapes them.
void warn(const std::string& message);

// The exit code of a command that read a quote file whose last line is cut off: its
// output stands on the complete lines only.
inline constexpr int kIncompleteFile = 3;

} // namespace vexa::cli
