#pragma once
// Float comparisons with an explicit tolerance. Every comparison is false when an operand is NaN.

#include <cmath>

namespace Libs {

class Comparsion {
public:
    /// |a - b| <= delta.
    static bool Equal(float a, float b, float delta) { return std::abs(a - b) <= delta; }
    /// |a - b| > delta.
    static bool NotEqual(float a, float b, float delta) { return std::abs(a - b) > delta; }
    /// a exceeds b by more than delta.
    static bool Greater(float a, float b, float delta) { return a - b > delta; }
    /// b exceeds a by more than delta.
    static bool Less(float a, float b, float delta) { return b - a > delta; }
    /// Greater, or Equal within delta.
    static bool GreaterOrEqual(float a, float b, float delta) { return a - b > delta || std::abs(a - b) <= delta; }
    /// Less, or Equal within delta.
    static bool LessOrEqual(float a, float b, float delta) { return b - a > delta || std::abs(a - b) <= delta; }
};

}  // namespace Libs
