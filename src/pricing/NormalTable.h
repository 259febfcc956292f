#pragma once

// The upper tail of the standard normal distribution, from a printed table.

namespace vexa::Drafting {

// Q(z) = P(Z > z) for a standard normal Z, interpolated linearly in a table of z = 0.00 to
// 3.55 in steps of 0.05 (Q to four decimals up to 2.95, to five from 3.00). 0 outside the
// table (z < 0 or z > 3.55), and for a z that is not a number.
double occurrence(double z);

} // namespace vexa::Drafting
