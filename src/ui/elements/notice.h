#pragma once
// A short notice across the top of the screen, for news that changes what the player gets
// (progress that will not be saved). It shows for a few seconds, then hides itself.

#include <string>

#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
template <class T> class TypeInfo;
class Text;
}  // namespace engine

namespace UI::Elements {

class Notice : public engine::Behaviour {
public:
    engine::Ref<engine::Text> title;   // the headline, set in the scene
    engine::Ref<engine::Text> reason;  // the line below it, set by Show
    float showSeconds = 4;             // game seconds the notice stays

    /// Shows the notice with `text` under its headline, for `showSeconds` from now. A `headline`
    /// replaces the scene's for this showing.
    void Show(const std::string& text, const std::string& headline = {});
    bool Shown() const;

    void Update() override;

    static void Describe(engine::TypeInfo<Notice>& t);

private:
    float left = 0;  // seconds until it hides
    std::string sceneTitle;  // the headline the scene gave, kept when another replaces it
};

}  // namespace UI::Elements
