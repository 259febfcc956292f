#pragma once

#include "cli/Args.h"
#include "cli/Session.h"
#include "model/Result.h"
#include "portfolio/Portfolio.h"

#include <string>
#include <vector>

namespace vexa::cli {

// Reads every --chain FILE in order; the reader's message for the first that fails.
Result<std::vector<ChainPtr>> loadChains(const Args& args, const Session& session);

// Reads the positions of a portfolio file into `portfolio` (appending).
Status readPortfolioFile(const std::string& file, const Session& session, Portfolio& portfolio);

// Takes the positions of --portfolio FILE, if given, then records the --buy and --sell orders
// (TICKER[:QTY[@PRICE]], "stock" for the first chain's underlying) in command-line order, as "OK" in the
// trade dialog would with the commission of a new operation, merging as the portfolio table does. Then
// revalues.
Status buildPortfolio(const Args& args, const Session& session, const std::vector<ChainPtr>& chains,
                      Portfolio& portfolio);

} // namespace vexa::cli
