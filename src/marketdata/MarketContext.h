#pragma once

#include "model/Clock.h"
#include "model/Platform.h"
#include "model/Records.h"
#include "model/Result.h"

#include <vector>

namespace vexa {

// What the chain readers take from the application: the preferences, the kinds of
// underlying, the expiration calendar, the clock and where to send messages.
struct MarketContext {
    const Preference& prefs;
    const std::vector<UnderlyingKindPtr>& kinds;
    const std::vector<ExpirationDatePtr>& calendar;
    const Clock& clock;
    Messenger& messenger;
};

// A chain, or the message that tells the user why there is none; warnings say what the
// user should know about a chain that was read (an underlying's quote taken from its last
// price, a file cut off).
using ChainResult = Result<ChainPtr>;

} // namespace vexa
