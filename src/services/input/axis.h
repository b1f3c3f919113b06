#pragma once

namespace Services::Input {

/// A world axis, as constraints name it in templates ("X", "Y", "Z").
enum class Axis { X = 0, Y = 1, Z = 2 };

}  // namespace Services::Input
