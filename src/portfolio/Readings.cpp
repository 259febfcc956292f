#include "portfolio/Readings.h"

namespace vexa {

// Filled in with the market readings.
void getAverageVol(Chain& chain, Messenger& /*messenger*/) { chain.aveVol = 0; }

} // namespace vexa
