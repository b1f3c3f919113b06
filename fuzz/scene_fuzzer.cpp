// libFuzzer: the game's scene file (managers, boot, screens) loaded and, when it loads, played.

#include "engine/core/log.h"
#include "targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Bad inputs are logged by design; the fuzzer's own output is what matters.
    static const bool quiet = (engine::Log::SetStderr(false), true);
    (void)quiet;
    fuzz::LoadSceneAndRun(data, size);
    return 0;
}
