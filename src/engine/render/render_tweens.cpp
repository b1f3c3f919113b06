/*
 * Builds colour tweens that read and write through GetColor and SetColor, so the material changes
 * and the component's color field does not.
 */
#include "engine/render/render_tweens.h"

#include "engine/render/mesh_renderer.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/scene/scene_object.h"

namespace engine {

Tween TweenColor(MeshRenderer& renderer, const Color& end, float duration) {
    // The callbacks hold a plain pointer, which keeps nothing alive; SetTarget binds the tween to
    // the renderer they use.
    MeshRenderer* r = &renderer;
    return renderer.GetWorld()
        .Get<Tweens>()
        .To<Color>([r] { return r->GetColor(); }, [r](Color c) { r->SetColor(c); }, end, duration)
        .SetTarget(renderer);
}

Tween TweenColor(SkinnedMeshRenderer& skin, const Color& end, float duration) {
    SkinnedMeshRenderer* s = &skin;
    return skin.GetWorld()
        .Get<Tweens>()
        .To<Color>([s] { return s->GetColor(); }, [s](Color c) { s->SetColor(c); }, end, duration)
        .SetTarget(skin);
}

}  // namespace engine
