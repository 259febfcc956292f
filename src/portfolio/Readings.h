#pragma once

#include "model/Messages.h"
#include "model/Platform.h"
#include "model/Records.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the options market says about one chain: its average implied volatility, the trend
// its time premiums imply, its traded volume and one option's volatility. The readings
// answer the texts that the window shows in a message box. `selectorText` is the text of
// the window's underlying selector (the chain's `asset`). Volatilities are annual
// fractions, written as percentages with the mask "#.00%".

namespace vexa {

// Sets `aveVol` to the open-interest-weighted mean of the options' implied volatilities
// above 0. When no option has one, says kInsufficientVolatilityData through `messenger`
// and sets 0; when they all have open interest 0, `aveVol` keeps its value.
void getAverageVol(Chain& chain, Messenger& messenger);

// Sets `trend` by comparing time premiums: every in-the-money call against every put of
// the same expiration (to the second) whose intrinsic value rounds to the same even number
// of dollars; a richer call counts bullish, a richer put bearish. Also stores each
// option's rounded intrinsic value and time premium in its `tempVar`.
void getTrend(Chain& chain, std::string_view selectorText);

// The readings. A null chain is a window with no chain loaded; it answers kLoadStockData,
// as does a chain without options where the reading needs some.

// Average implied volatility and, with at least two historical quotes, the historical one.
std::string readMarketVolatility(const Chain* chain, std::string_view selectorText);
// The chain's trend, computed on the first request and kept in `trend`.
std::string readStockTrend(Chain* chain, std::string_view selectorText);
// Calls and puts traded on the quote day.
std::string readTradedVolume(const Chain* chain);
// The implied volatility of the first selected portfolio position (`firstSelected`, null
// when no row is selected), described by the kind of underlying whose `asset` is the
// chain's. No text (nullopt) when the position is a stock position.
std::optional<std::string> readImpliedVolatility(const Chain* chain, const Asset* firstSelected,
                                                 const std::vector<UnderlyingKindPtr>& kinds);

} // namespace vexa
