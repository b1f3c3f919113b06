#pragma once
// Transform helpers.

namespace engine {
class Transform;
}

class TransformEx {
public:
    /// Destroys the scene object of every direct child of `transform` (with their own children);
    /// the destructions take effect at the end of the current frame, so the children are still
    /// there until then. Returns `transform`, so that calls can be chained.
    static engine::Transform& Clear(engine::Transform& transform);
};
