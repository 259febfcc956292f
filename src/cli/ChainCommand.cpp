#include "cli/Commands.h"
#include "cli/ChainOutput.h"
#include "cli/Session.h"
#include "marketdata/CboeReader.h"
#include "model/Text.h"

#include <fstream>

namespace vexa::cli {

int runChain(const Args& args) {
    std::string error;
    const auto session = makeSession(args, error);
    if (!session) return fail(error);
    if (args.positional().size() != 1) return fail("chain needs one quote file");
    if (args.has("max-lapse")) session->prefs.maxLapse = text::val(args.value("max-lapse"));
    const std::string path = args.positional().front();
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail("The Quotetable.dat file was not found, please locate it and place into the application folder.");
    const ChainResult result = Globals::writeoptions(in, session->market());
    if (!result.ok()) return fail(result.message);
    printChain(*result.chain, session->json);
    return 0;
}

} // namespace vexa::cli
