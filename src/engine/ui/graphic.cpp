/*
 * Gives the type registry its descriptions of the drawable UI components: Graphic, and Image and
 * Text on top of it. Each Describe ties a field name to a member, and the enum tables pair names
 * with numeric values.
 */
#include "engine/ui/graphic.h"

#include "engine/scene/type_registry.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace engine {

void Graphic::Describe(TypeInfo<Graphic>& t) {
    t.Field("color", &Graphic::color);
    t.Field("raycastTarget", &Graphic::raycastTarget);
}
ENGINE_REGISTER_COMPONENT(Graphic)

RectTransform* Graphic::GetRectTransform() const { return GetComponent<RectTransform>(); }

// The list is written by hand, so a new shape needs its own entry here as well as in the enum.
ENGINE_REGISTER_ENUM(ImageShape, {"Rectangle", int(ImageShape::Rectangle)},
                     {"RoundedRectangle", int(ImageShape::RoundedRectangle)}, {"Circle", int(ImageShape::Circle)},
                     {"Star", int(ImageShape::Star)})

void Image::Describe(TypeInfo<Image>& t) {
    t.Base<Graphic>();
    t.Field("shape", &Image::shape);
    // Registered as is; the ImGui UI painter limits the radius to half the shorter side when it
    // draws.
    t.Field("cornerRadius", &Image::cornerRadius);
    // The painter clamps this to 3..32 points, which keeps its fixed outline array of 64 corners
    // large enough.
    t.Field("starPoints", &Image::starPoints);
    t.Field("starInnerRatio", &Image::starInnerRatio);
    t.Field("texture", &Image::texture);
    t.Field("shadowColor", &Image::shadowColor);
    t.Field("shadowOffset", &Image::shadowOffset);
    t.Field("shadowSoftness", &Image::shadowSoftness);
}
ENGINE_REGISTER_COMPONENT(Image)

ENGINE_REGISTER_ENUM(TextAnchor, {"UpperLeft", int(TextAnchor::UpperLeft)},
                     {"UpperCenter", int(TextAnchor::UpperCenter)}, {"UpperRight", int(TextAnchor::UpperRight)},
                     {"MiddleLeft", int(TextAnchor::MiddleLeft)}, {"MiddleCenter", int(TextAnchor::MiddleCenter)},
                     {"MiddleRight", int(TextAnchor::MiddleRight)}, {"LowerLeft", int(TextAnchor::LowerLeft)},
                     {"LowerCenter", int(TextAnchor::LowerCenter)}, {"LowerRight", int(TextAnchor::LowerRight)})

void Text::Describe(TypeInfo<Text>& t) {
    t.Base<Graphic>();
    t.Field("text", &Text::text);
    t.Field("fontSize", &Text::fontSize);
    // The painter takes the column as value % 3 and the row as value / 3, so the anchors must run
    // left to right, then top to bottom: 7 is column 1, row 2.
    t.Field("alignment", &Text::alignment);
    t.Field("wrap", &Text::wrap);
    t.Field("outlineColor", &Text::outlineColor);
    t.Field("outlineWidth", &Text::outlineWidth);
}
ENGINE_REGISTER_COMPONENT(Text)

}  // namespace engine
