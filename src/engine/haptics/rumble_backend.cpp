// Game-controller rumble through SDL's joystick API (a game controller is a joystick with a
// mapping; rumble needs no mapping).

#include <SDL.h>

#include <algorithm>

#include "engine/core/log.h"
#include "engine/haptics/haptics.h"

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

}  // namespace

std::unique_ptr<HapticsBackend> OpenRumbleBackend() {
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return nullptr;  // nothing can vibrate here
    return std::make_unique<RumbleBackend>();
}

}  // namespace engine
