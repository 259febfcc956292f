/*
 * Tests two helpers: one turns decimal price strings into whole-plus-sixteenths text, and one
 * turns a comma-separated column form of percentages, pixels and "*" shares into pixel widths and
 * back into text.
 */
#include "ui/ColumnWidths.h"
#include "ui/Fractions.h"

#include <gtest/gtest.h>
#include <vector>

using namespace vexa;

TEST(Fractions, PricesInSixteenths) {
    struct Case {
        const char *price, *expected;
    };
    // Fractions are reduced, so 2/16 prints as 1/8, and a zero fraction prints only the whole
    // part; empty or unreadable input gives "0".
    for (const Case c : {Case{"25.10", "25 1/16"}, Case{"25.13", "25 1/8"}, Case{"25.5", "25 1/2"},
                         Case{"25.99", "25 15/16"}, Case{"25.0", "25"}, Case{"25", "25"},
                         Case{"25.25", "25 1/4"}, Case{"25.38", "25 3/8"}, Case{"25.75", "25 3/4"},
                         Case{"25.187", "25 3/16"}, Case{"0.5", "0 1/2"}, Case{"", "0"}, Case{"abc", "0"}}) {
        EXPECT_EQ(Globals::unconvert(c.price), c.expected) << c.price;
    }
}

TEST(ColumnWidthsForm, PercentagesPixelsAndShares) {
    struct Case {
        const char* form;
        int columns, width;
        std::vector<int> expected;
    };
    // In "58,*,*" at width 158, the 100 pixels left split evenly into 50 and 50; when fixed
    // entries exceed the width, shares get 0.
    const std::vector<Case> cases = {
        {"10%,5%,85%", 3, 200, {20, 10, 170}},
        {"58,*,*", 3, 158, {58, 50, 50}},
        {"", 4, 100, {25, 25, 25, 25}},
        {"40,abc", 2, 100, {40, 60}},   // unreadable entries share the rest
        {"60,60,60", 2, 100, {60, 60}}, // extra entries are ignored
        {"150,*", 2, 100, {150, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(columnWidths(c.form, c.columns, c.width), c.expected) << c.form;
    // The reverse direction joins the widths with commas.
    EXPECT_EQ(columnWidthsText({58, 29, 0}), "58,29,0");
}
