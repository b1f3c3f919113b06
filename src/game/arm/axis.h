#pragma once
// The world axis a constraint works along. The arm's constraints name it `Axis`, as the input
// layer's do: both are one enumeration, registered once (with Services::Input's constraints).

#include "services/input/axis.h"

using Axis = Services::Input::Axis;

/// The component of `v` on `axis`; any value beyond Y reads as Z.
template <class V> float& AxisComponent(V& v, Axis axis) {
    return axis == Axis::X ? v.x : axis == Axis::Y ? v.y : v.z;
}
