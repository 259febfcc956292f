#pragma once

#include "cli/Args.h"
#include "cli/Session.h"
#include "portfolio/Portfolio.h"

#include <string>
#include <vector>

namespace vexa::cli {

// Reads every --chain FILE in order. On failure returns false with the reader's message.
bool loadChains(const Args& args, const Session& session, std::vector<ChainPtr>& chains, std::string& error);

// Reads the positions of a portfolio file into `portfolio` (appending).
bool readPortfolioFile(const std::string& file, const Session& session, Portfolio& portfolio,
                       std::string& error);

// Takes the positions of --portfolio FILE, if given, then records the --buy and --sell orders
// (TICKER[:QTY[@PRICE]], "stock" for the first chain's underlying) in command-line order, as "OK" in the
// trade dialog would with the commission of a new operation, merging as the portfolio table does. Then
// revalues.
bool buildPortfolio(const Args& args, const Session& session, const std::vector<ChainPtr>& chains,
                    Portfolio& portfolio, std::string& error);

} // namespace vexa::cli
