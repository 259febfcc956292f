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
    SampleSpec spec;
    spec.now = session->clock->now();
    spec.underlying = args.value("underlying", spec.underlying);
    if (args.has("price")) spec.price = text::val(args.value("price"));
    if (args.has("expirations")) spec.expirations = static_cast<int>(text::val(args.value("expirations")));
    if (args.has("strikes")) spec.strikes = static_cast<int>(text::val(args.value("strikes")));
    if (!(spec.price > 0) || spec.expirations < 1 || spec.strikes < 1 || spec.expirations > 240 ||
        spec.strikes > 5000)
        return fail("sample: --price must be positive, --expirations 1 to 240 and --strikes 1 to 5000");
    std::ofstream out(args.value("out"), std::ios::binary | std::ios::trunc);
    out << makeSampleQuotes(spec);
    out.close();
    if (!out) return fail("Could not write " + args.value("out"));
    return 0;
}

} // namespace vexa::cli
