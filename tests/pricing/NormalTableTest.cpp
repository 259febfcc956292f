/*
 * Checks occurrence, the upper-tail probability of the standard normal for z. It must hit table
 * rows exactly, interpolate in straight lines between rows 0.05 apart, and give 0 for negative,
 * NaN and large z. It must also stay within 1.5e-4 of erfc and never rise as z grows.
 */
#include "pricing/NormalTable.h"

#include <cmath>
#include <gtest/gtest.h>

using vexa::Drafting::occurrence;

TEST(Occurrence, TableRowsAndInterpolation) {
    const struct {
        double z, q;
    } cases[] = {
        {0.0, 0.5},     {1.0, 0.1587},   {0.025, (0.5 + 0.4801) / 2},
        {3.0, 0.00135}, {3.55, 0.00019}, {3.6, 0.0},
        {-0.1, 0.0},    {NAN, 0.0},      {1.96, 0.0256 + (1.96 - 1.95) * (0.0228 - 0.0256) / 0.05},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(occurrence(c.z), c.q, 1e-12) << c.z;
}

TEST(Occurrence, FollowsTheNormalTailAndFalls) {
    // Starting at 1 lets the first comparison pass for any probability.
    double previous = 1;
    // i stops at 710, so z ends at 3.55, the last row the first test expects a nonzero value at.
    for (int i = 0; i <= 710; ++i) {
        const double z = i / 200.0;
        const double exact = 0.5 * std::erfc(z / std::sqrt(2.0));
        // Rounded table entries and straight lines between rows of 0.05.
        EXPECT_NEAR(occurrence(z), exact, 1.5e-4) << z;
        EXPECT_LE(occurrence(z), previous) << z;
        previous = occurrence(z);
    }
}
