#pragma once
// The real scene booted headless, with shortcuts to what the screen tests look at: labels,
// poses, the services behind the screens, the recorded click sounds and vibrations.

#include <functional>
#include <string>

#include "engine/audio/audio_system.h"
#include "engine/haptics/haptics.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "ui/ui_manager.h"
#include "flow/flow_fixture.h"
#include "services/audio/audio_service.h"
#include "services/data/i_data_service.h"
#include "services/data/progress.h"
#include "services/haptic/haptic_service.h"
#include "ui/screens/complete_level_screen.h"
#include "ui/screens/fail_level_screen.h"
#include "ui/screens/game_screen.h"
#include "ui/screens/main_screen.h"
#include "ui/screens/settings_screen.h"
#include "ui/ui_service.h"

class ScreenFixture : public FlowFixture {
public:
    using FlowFixture::FlowFixture;

    Services::UI::UIService& UI() { return Service<Services::UI::UIService>(); }
    Infrastructure::Progress& Data() {
        return Service<Services::DataService::IDataService<Infrastructure::Progress>>().Data();
    }
    Infrastructure::Managers::UIManager& Screens() { return *Infrastructure::Managers::UIManager::instance(World().World()); }

    std::string Label(const std::string& path) {
        engine::SceneObject* o = Find(path);
        auto* t = o ? o->GetComponent<engine::Text>() : nullptr;
        return t ? t->text : "<missing " + path + ">";
    }
    engine::Vector2 Anchored(const std::string& path) {
        return Find(path)->GetComponent<engine::RectTransform>()->anchoredPosition;
    }
    engine::Vector3 Scale(const std::string& path) { return Find(path)->GetTransform().LocalScale(); }
    bool ActiveSelf(const std::string& path) { return Find(path)->ActiveSelf(); }

    /// Button clicks heard so far (plays of the click clip; a muted game plays none).
    int Clicks() {
        int n = 0;
        for (const auto& p : World().World().Get<engine::AudioSystem>().Recorder()->Plays()) {
            if (p.clip == "sounds/button_click.wav") ++n;
        }
        return n;
    }
    int Vibrations(engine::HapticKind kind) {
        int n = 0;
        for (const auto& p : World().World().Get<engine::HapticsSystem>().Recorder()->Plays()) {
            if (p.kind == kind) ++n;
        }
        return n;
    }
};

/// Calls back when its object is shown or hidden, so a test can see what had happened by then.
class VisibilityProbe : public engine::Behaviour {
public:
    std::function<void()> onEnable, onDisable;
    void OnEnable() override {
        if (onEnable) onEnable();
    }
    void OnDisable() override {
        if (onDisable) onDisable();
    }
};
