// "Open Portfolio": a portfolio file, or a preferences, calendar or asset-list file opened
// the same way, through the event reader.
#include "FuzzSupport.h"
#include "storage/PortfolioFile.h"

using namespace vexa;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const QString file = fuzz::scratchPath("Portfolio.xml");
    static const FixedClock clock(fuzz::fuzzNow());
    fuzz::writeInput(file, data, size);
    Portfolio portfolio;
    Preference prefs;
    MenuMarks marks;
    std::vector<UnderlyingKindPtr> kinds;
    std::vector<ExpirationDatePtr> expirations;
    DataParser::Targets targets;
    targets.portfolio = &portfolio;
    targets.prefs = &prefs;
    targets.marks = &marks;
    targets.kinds = &kinds;
    targets.expirations = &expirations;
    targets.settingsFolder = fuzz::scratch().path();
    targets.clock = &clock;
    const Status r = FileHandling::openPortfolio(file, targets);
    fuzz::require(r.ok() || !r.message().empty(), "a file that is refused has a message");
    // What was read is written back as the application would save it.
    if (r.ok()) (void)FileHandling::writeXMLPortfolio(portfolio, fuzz::fuzzNow());
    return 0;
}
