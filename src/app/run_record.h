#pragma once
// The input of one run, as the engine's input layer applied it: every pointer, key and resize
// event with its frame number, the frame times, the seed and the progress the run started from,
// and how it ended. Played back into a fresh world it drives the same frames to the same end.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/result.h"
#include "engine/input/input.h"

namespace app {

struct RunRecord {
    struct Event {
        int64_t frame = 0;  // the frame whose input phase applied it (frames count from 0)
        engine::InputEvent event;
    };
    struct FrameTime {
        int64_t frame = 0;  // from this frame on, until the next entry
        float seconds = 0;
    };

    int seed = 1;
    int startLevel = 1;  // the stored level number when the run began
    int startMoney = 0;
    int width = 540, height = 960;  // the screen the pointer positions are in, pixels
    int64_t frames = 0;             // frames the run took
    std::vector<FrameTime> frameTimes;
    std::vector<Event> events;
    // How the run ended: the finished-level lines and the stored progress at the end.
    std::vector<std::string> results;
    int endLevel = 1;
    int endMoney = 0;

    /// The frame time of `frame`: the last entry at or before it (1/60 s before any).
    float FrameSeconds(int64_t frame) const;
    /// Adds `seconds` for `frame` when it differs from the time in force.
    void AddFrameTime(int64_t frame, float seconds);

    /// Writes the record as text. Fails with a message naming the file.
    engine::Result<void> Save(const std::string& path) const;
    /// Reads a record written by Save. Fails with a message naming the file and line.
    engine::Result<void> Load(const std::string& path);
};

}  // namespace app
