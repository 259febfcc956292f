#pragma once

#include "model/Platform.h"
#include "model/Records.h"

namespace vexa {

// Average implied volatility of the chain's options, stored in `aveVol`.
void getAverageVol(Chain& chain, Messenger& messenger);

} // namespace vexa
