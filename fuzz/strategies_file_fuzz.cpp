// "strategies.xml", the library of strategy templates.
#include "FuzzSupport.h"
#include "storage/StrategiesFile.h"

using namespace vexa;

// A refused file must give a message and also leave the list empty. Each template read, and each
// of its legs, must then pass through the text and file writers.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const QString file = fuzz::scratchPath("strategies.xml");
    fuzz::writeInput(file, data, size);
    std::vector<StrategyPtr> strategies;
    const Status r = FileHandling::readStrategies(file, strategies);
    fuzz::require(r.ok() || (!r.message().empty() && strategies.empty()),
                  "a file that is refused adds nothing");
    for (const StrategyPtr& s : strategies) {
        fuzz::require(s != nullptr, "every template read is a template");
        for (const Option_op& leg : s->ops)
            (void)FileHandling::legText(leg);
    }
    (void)FileHandling::strategiesLines(strategies);
    return 0;
}
