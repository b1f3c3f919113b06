// Game-controller rumble through SDL's joystick API (a game controller is a joystick with a
// mapping; rumble needs no mapping); in the browser, the phone's vibration.

#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>

#include "engine/core/log.h"
#include "engine/haptics/haptics.h"

#ifdef __EMSCRIPTEN__
// The browser's vibration call, where there is one (phones; not every browser). It takes only a
// length. Browsers refuse it until the person has touched the page, so it waits for that.
EM_JS(void, VibrateFor, (int ms), {
    if (!navigator.vibrate) return;
    if (navigator.userActivation && !navigator.userActivation.hasBeenActive) return;
    navigator.vibrate(ms);
});
#endif

namespace engine {
namespace {

class RumbleBackend : public HapticsBackend {
public:
    ~RumbleBackend() override {
        if (stick_) SDL_JoystickClose(stick_);
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    }

    void Play(HapticKind kind) override {
        SDL_Joystick* stick = Device();
        if (!stick) return;
        const RumblePattern p = RumbleFor(kind);
        auto motor = [](float s) { return Uint16(std::clamp(s, 0.0f, 1.0f) * 0xFFFF + 0.5f); };
        SDL_JoystickRumble(stick, motor(p.lowStrength), motor(p.highStrength), Uint32(p.seconds * 1000 + 0.5f));
    }

private:
    // The open controller, or the first connected one with rumble (controllers come and go).
    SDL_Joystick* Device() {
        if (stick_ && SDL_JoystickGetAttached(stick_)) return stick_;
        if (stick_) SDL_JoystickClose(stick_);
        stick_ = nullptr;
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            SDL_Joystick* s = SDL_JoystickOpen(i);
            if (!s) continue;
            if (SDL_JoystickHasRumble(s)) {
                stick_ = s;
                Log::Info("Haptics: vibrating through {}", SDL_JoystickName(s) ? SDL_JoystickName(s) : "a controller");
                break;
            }
            SDL_JoystickClose(s);
        }
        return stick_;
    }

    SDL_Joystick* stick_ = nullptr;
};

#ifdef __EMSCRIPTEN__
class VibrateBackend : public HapticsBackend {
public:
    void Play(HapticKind kind) override {
        const RumblePattern p = RumbleFor(kind);
        VibrateFor(std::max(1, int(p.seconds * 1000 + 0.5f)));
    }
};
#endif

}  // namespace

std::unique_ptr<HapticsBackend> OpenRumbleBackend() {
#ifdef __EMSCRIPTEN__
    return std::make_unique<VibrateBackend>();
#else
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return nullptr;  // nothing can vibrate here
    return std::make_unique<RumbleBackend>();
#endif
}

}  // namespace engine
