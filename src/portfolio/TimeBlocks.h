#pragma once

#include "portfolio/Strategy.h"

#include <string>
#include <vector>

namespace vexa {

// Day lines are "n seconds price&&&code …": the number of crossings, the day as 15-digit
// total seconds, then each crossing's price and transition code ("r_g", "g_r", "b_g",
// "b_r", "r_b", "g_b").

// A day whose number of crossings differs from both neighbours takes the line of the day
// before; the first and last days follow their neighbour when the two beyond agree.
// Lists of fewer than three days stay as they are.
void smoothDayLines(std::vector<std::string>& bliks);

// Joins the crossings of consecutive days into boundary lines: a run of days with the
// same number of crossings is one segment, and crossing j of each day extends break j.
std::vector<TimeBreak> buildBands(const std::vector<std::string>& bliks);

} // namespace vexa
