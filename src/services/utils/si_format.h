#pragma once
// The metric-prefix formatter behind Helper::ToSI and UIUtils::ToSI, written once. Numbers always use "." as the decimal
// mark: the game has no culture setting.

#include <string>

namespace SiFormat {

/// True for magnitudes below 1000, which are printed unscaled.
bool IsPlain(double d);
/// The shortest text that reads back as exactly `d` ("999", "12.5", "0.001", "1e-05").
std::string General(double d);
/// `value` cut (towards minus infinity) to one decimal: 4.09 gives "4.0", -1.24 gives "-1.2".
/// Thousands are grouped with "." as well ("1.234.5"), as the two-decimal format with group
/// separators becomes once its commas are replaced.
std::string CutToOneDecimal(double value);
/// The power of 1000 of `d` (1 for 10^3 up to 10^6) and its prefix ('K' to 'Y'); false when `d`
/// is not finite or is 10^27 or more, beyond the last prefix.
bool Scale(double d, int& power, char& prefix);
/// `d` as short text: unscaled below 1000 or beyond the prefixes, else scaled by its power of
/// 1000, printed by `toFormat` and followed by the prefix.
std::string ToSI(double d, std::string (*toFormat)(double));

}  // namespace SiFormat
