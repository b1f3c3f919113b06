/*
 * Turns a number into short prefixed text, using the plain form when no prefix applies.
 */
#include "services/utils/ui_utils.h"

#include <cmath>

#include "services/utils/si_format.h"

std::string UIUtils::ToSI(double d) {
    if (SiFormat::IsPlain(d)) return SiFormat::General(d);
    int n = 0;
    char prefix = 0;
    if (!SiFormat::Scale(d, n, prefix)) return SiFormat::General(d);
    // For 1234567, n is 2 and scaled about 1.23, giving "1.2M".
    const double scaled = d * std::pow(1000.0, -n);
    return ToFormat(scaled) + prefix;
}

std::string UIUtils::ToFormat(double value) { return SiFormat::CutToOneDecimal(value); }
