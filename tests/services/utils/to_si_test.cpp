// Numbers with metric prefixes: one decimal, cut towards minus infinity, "." as the decimal mark.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "services/utils/helper.h"
#include "services/utils/ui_utils.h"

TEST(ToSI, FormatsWithOneCutDecimal) {
    const struct {
        double in;
        const char* out;
    } cases[] = {
        // Below 1000 in magnitude: the shortest text of the number, unscaled.
        {0, "0"}, {999, "999"}, {12.5, "12.5"}, {-999.5, "-999.5"}, {0.1, "0.1"}, {999.999, "999.999"},
        // Scaled by powers of 1000.
        {1000, "1.0K"}, {1500, "1.5K"}, {1234567, "1.2M"}, {2500000000.0, "2.5G"},
        {7e12, "7.0T"}, {3.3e15, "3.3P"}, {1e18, "1.0E"}, {5e24, "5.0Y"},
        // Cut, not rounded up.
        {999999, "999.9K"}, {999999999, "999.9M"}, {1999, "1.9K"},
        // Negative values are cut towards minus infinity: -1.234 becomes -1.24 before the last
        // digit is dropped.
        {-1000, "-1.0K"}, {-1234, "-1.2K"}, {-1500, "-1.5K"}, {-1299, "-1.3K"},
        // 4.1 * 100 is just below 410 in double precision, so the cut takes 4.09; the same
        // happens to 4.2e21 and 9.99e26 once scaled.
        {4100, "4.0K"}, {8200, "8.1K"}, {4.2e21, "4.1Z"}, {9.99e26, "998.9Y"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Helper::ToSI(c.in), c.out) << c.in;
        EXPECT_EQ(UIUtils::ToSI(c.in), c.out) << c.in;
    }
}

TEST(ToSI, ValuesBeyondThePrefixesComeBackUnscaled) {
    // There is no prefix past Y; rather than index past the table, such values print plainly.
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double in;
        const char* out;
    } cases[] = {{1e27, "1e+27"}, {-2e30, "-2e+30"}, {inf, "inf"}, {-inf, "-inf"}};
    for (const auto& c : cases) {
        EXPECT_EQ(Helper::ToSI(c.in), c.out);
        EXPECT_EQ(UIUtils::ToSI(c.in), c.out);
    }
    EXPECT_EQ(Helper::ToSI(std::nan("")), "nan");
    EXPECT_EQ(UIUtils::ToSI(std::nan("")), "nan");
}
