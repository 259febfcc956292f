#include "pricing/OptionMeasures.h"

namespace vexa {

// Filled in with the binomial tree.
void findVolatility(Option& option, double /*rfRate*/) { option.implied = 0; }

} // namespace vexa
