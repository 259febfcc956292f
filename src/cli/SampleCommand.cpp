#include "cli/Commands.h"
#include "cli/Session.h"
#include "marketdata/SampleQuotes.h"
#include "model/Text.h"

#include <fstream>

namespace vexa::cli {

int runSample(const Args& args) {
    std::string error;
    const auto session = makeSession(args, error);
    if (!session) return fail(error);
    if (!args.has("out")) return fail("sample needs --out FILE");
    SampleSpec sample;
    sample.now = session->clock->now();
    sample.underlying = args.value("underlying", sample.underlying);
    if (args.has("price")) sample.price = text::val(args.value("price"));
    if (args.has("expirations")) sample.expirations = static_cast<int>(text::val(args.value("expirations")));
    if (args.has("strikes")) sample.strikes = static_cast<int>(text::val(args.value("strikes")));
    if (!(sample.price > 0) || sample.expirations < 1 || sample.strikes < 1 || sample.expirations > 240 ||
        sample.strikes > 5000)
        return fail("sample: --price must be positive, --expirations 1 to 240 and --strikes 1 to 5000");
    std::ofstream out(args.value("out"), std::ios::binary | std::ios::trunc);
    out << makeSampleQuotes(sample);
    out.close();
    if (!out) return fail("Could not write " + args.value("out"));
    return 0;
}

} // namespace vexa::cli
