#pragma once
// A window of the given size on SDL's offscreen driver (Mesa's software GL), for tests that draw.

#include <stdlib.h>

#include <memory>
#include <string>

#include "engine/platform/platform.h"

inline engine::Result<std::unique_ptr<engine::Platform>> OpenOffscreenWindow(int width, int height) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    engine::PlatformOptions po;
    po.width = width;
    po.height = height;
    po.allowOffscreen = true;
    return engine::Platform::Open(po);
}
