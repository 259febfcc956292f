#include "model/Format.h"

#include <gtest/gtest.h>
#include <limits>
#include <string>

TEST(Format, Masks) {
    struct Case {
        double value;
        const char* mask;
        const char* expected;
    } cases[] = {
        {0.5, "#.00", ".50"},
        {0, "#.00", ".00"},
        {1234.5, "#.00", "1234.50"},
        {2.675, "#.00", "2.68"},   // decimal rounding, not the binary 2.67499…
        {-3.125, "#.00", "-3.13"}, // half away from zero
        {-0.001, "#.00", ".00"},   // no minus on a figure that rounds to zero
        {3.2, "#.00;(#.00)", "3.20"},
        {-3.2, "#.00;(#.00)", "(3.20)"},
        {0, "#.00;(#.00)", ".00"},
        {-0.5, "#.00;(#.00);#.##", "(.50)"},
        {0, "#.00;(#.00);#.##", "."},
        {7.1, "#.00;(#.00);#.##", "7.10"},
        {-4, "#.00;-#.00;#.00", "-4.00"},
        {0, "#.00;-#.00;#.00", ".00"},
        {0.2534, "#.00%", "25.34%"},
        {1.5, "#.00%", "150.00%"},
        {0.1, "+#.00%;-#.00%", "+10.00%"},
        {-0.055, "+#.00%;-#.00%", "-5.50%"},
        {7, "00", "07"},
        {6, "00", "06"},
        {123, "00", "123"},
        {0, "#", ""},
        {42.6, "#", "43"},
        {5, "# \\ \\d\\a\\y\\s", "5 days"},
        {12.4, "# \\ \\d\\a\\y\\s", "12 days"},
        {1234, "0000000000000", "0000000001234"},
        {-1234, "0000000000000", "-0000000001234"},
        {12345678901234.0, "0000000000000", "12345678901234"},
        {3249043200.0, "000000000000000", "000003249043200"},
        {55, "\\U\\S\\$\\ #.00", "US$ 55.00"},
        {0.5, "\\U\\S\\$\\ #.00", "US$ .50"},
        {1.5, "0.00", "1.50"},
        {1234567.891, "#,##0.00", "1,234,567.89"},
        // Figures that are short decimals, and those that only look like them.
        {1.005, "0.00", "1.01"}, // 1.00499999999999989…, 1.00500000000000 in 15 digits
        {0.125, "0.00%", "12.50%"},
        {123456789012.345, "#,##0.000", "123,456,789,012.345"},
        {0.1, "0.000000000000000", "0.100000000000000"},
        {999999999999999.0, "#,##0", "999,999,999,999,999"},
        {9999999999999.99, "#.00", "9999999999999.99"},
        {0.1 + 0.2, "0.00000000000000000", "0.30000000000000000"},
        {-2.5, "0", "-3"},
        {-0.004, "0.00;(0.00)", "(0.00)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vexa::formatNumber(c.value, c.mask), c.expected) << c.value << " with " << c.mask;
}

TEST(Format, NonFiniteFormatsAsZeroAndDecimalTextIsShortest) {
    EXPECT_EQ(vexa::formatNumber(std::numeric_limits<double>::quiet_NaN(), "#.00"), ".00");
    EXPECT_EQ(vexa::decimalText(0.1), "0.1");
    EXPECT_EQ(vexa::decimalText(25), "25");
    EXPECT_EQ(vexa::decimalText(-3.5), "-3.5");
}

TEST(Format, PercentOfTheLargestFiguresKeepsItsDigits) {
    // A percentage moves the decimal point; 1e307 × 100 would overflow a double.
    const std::string digits = "179769313486232" + std::string(296, '0');
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    struct Case {
        double value;
        const char* mask;
        std::string expected;
    } cases[] = {
        {1e307, "#%", "1" + std::string(309, '0') + "%"},
        {-std::numeric_limits<double>::max(), "#,##0.0%;(#,##0.0%)", "(" + grouped + ".0%)"},
        {std::numeric_limits<double>::max(), "0%", digits + "%"},
        {0.0125, "0.0%", "1.3%"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vexa::formatNumber(c.value, c.mask), c.expected) << c.value << " with " << c.mask;
}
