#pragma once
// The world axis a constraint works along.

enum class Axis { X = 0, Y = 1, Z = 2 };

/// The component of `v` on `axis`; any value beyond Y reads as Z.
template <class V> float& AxisComponent(V& v, Axis axis) {
    return axis == Axis::X ? v.x : axis == Axis::Y ? v.y : v.z;
}
