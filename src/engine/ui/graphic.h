#pragma once
// What UI elements that draw have in common: a colour and whether they catch presses.

#include "engine/core/math.h"
#include "engine/scene/component.h"

namespace engine {

template <class T> class TypeInfo;
class RectTransform;

class Graphic : public Behaviour {
public:
    Color color{1, 1, 1, 1};
    bool raycastTarget = true;  // presses on it belong to the UI

    static void Describe(TypeInfo<Graphic>& t);

    Color GetColor() const { return color; }
    void SetColor(const Color& c) { color = c; }
    /// The element's layout box, or null when the object has none.
    RectTransform* GetRectTransform() const;
};

}  // namespace engine
