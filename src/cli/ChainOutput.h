#pragma once

#include "model/Records.h"

namespace vexa::cli {

// Prints a chain as a table, or as JSON whose keys are the record field names.
void printChain(const Chain& chain, bool json);
void printChainJson(const Chain& chain);
void printChainTable(const Chain& chain);

} // namespace vexa::cli
