#include "services/utils/si_format.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace SiFormat {
namespace {
// Prefixes of the positive powers of 1000, from 10^3 (K) to 10^24 (Y).
constexpr char kPrefixes[] = {'K', 'M', 'G', 'T', 'P', 'E', 'Z', 'Y'};
constexpr int kPrefixCount = int(sizeof(kPrefixes));
}  // namespace

bool IsPlain(double d) { return (d >= 0 && d < 1000) || (d > -1000 && d < 0); }

std::string General(double d) { return fmt::format("{}", d); }

std::string CutToOneDecimal(double value) {
    // Cut to two decimals first, print exactly two with thousands grouped, then drop the last
    // digit: the one decimal shown is cut, never rounded up (999.999 stays 999.9, not 1000.0).
    const double v = std::floor(value * 100) / 100;
    std::string digits = fmt::format("{:.2f}", v);
    const size_t sign = digits[0] == '-' ? 1 : 0;
    const size_t point = digits.find('.');
    std::string out = digits.substr(0, sign);
    for (size_t i = sign; i < point; ++i) {
        if (i > sign && (point - i) % 3 == 0) out += '.';
        out += digits[i];
    }
    out += digits.substr(point, 2);  // "." and the first decimal
    return out;
}

bool Scale(double d, int& power, char& prefix) {
    if (!std::isfinite(d)) return false;
    const double n = std::floor(std::log10(std::abs(d)) / 3);
    if (n < 1 || n > kPrefixCount) return false;
    power = int(n);
    prefix = kPrefixes[power - 1];
    return true;
}

std::string ToSI(double d, std::string (*toFormat)(double)) {
    if (IsPlain(d)) return General(d);
    int n = 0;
    char prefix = 0;
    if (!Scale(d, n, prefix)) return General(d);
    const double scaled = d * std::pow(1000.0, -n);
    return toFormat(scaled) + prefix;
}

}  // namespace SiFormat
