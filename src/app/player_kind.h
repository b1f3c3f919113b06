#pragma once

namespace app {

/// Who plays: the expert reads the level's state and knows its rules; the newcomer sees only the
/// screen and has a person's reaction, speed and aim.
enum class PlayerKind { Expert, Newcomer };

}  // namespace app
