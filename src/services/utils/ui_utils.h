#pragma once
// Numbers as short text with a metric prefix, for counters the player reads at a glance.

#include <string>

class UIUtils {
public:
    /// Magnitudes below 1000 as they are ("999", "12.5"); larger ones scaled by a power of 1000
    /// and cut to one decimal, with the prefix K, M, G, T, P, E, Z or Y ("1.5K", "999.9K",
    /// "-1.2K"). "." is always the decimal mark. Values beyond the last prefix (10^27 and up),
    /// NaN and the infinities come back unscaled in the plain form ("1e+27", "nan", "inf").
    static std::string ToSI(double d);

private:
    static std::string ToFormat(double value);
};
