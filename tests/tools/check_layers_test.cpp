/*
 * Runs the project's layer check, a CMake script, as a separate process and judges it by its exit
 * code and printed text. One test points it at the real source tree. The others build small trees
 * in a temporary folder: a sound one that must pass, and copies of it with a single file added or
 * replaced that must fail and name that file. The files hold little more than include lines, since
 * they are never compiled. A change to the layer order therefore needs both the sound tree and the
 * table of broken cases kept in step with the script.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "run_command.h"
#include "temp_dir.h"

namespace {

using CheckRun = CommandResult;

// Runs tools/check-layers.cmake on the tree under `root`.
CheckRun RunCheck(const std::string& root) {
    // CMake needs the -D definition ahead of -P for the script to see it. The single quotes keep
    // paths with spaces in one piece, and 2>&1 folds the error stream, where CMake writes its
    // errors, into the output the tests search.
    const std::string cmd = std::string("'") + SPRINGFIST_CMAKE + "' -DROOT='" + root + "' -P '" +
                            SPRINGFIST_SOURCE_DIR + "/tools/check-layers.cmake' 2>&1";
    return RunCommand(cmd);
}

// Creates the folders on the way and replaces a file that already exists, which is how a broken
// case can take over a file of the sound tree.
void Write(const TempDir& dir, const std::string& relative, const std::string& text) {
    const std::filesystem::path path = dir.Path(relative);
    std::filesystem::create_directories(path.parent_path());
    // The stream is a temporary, so the file is flushed and closed when this statement ends,
    // before the checker's process opens it.
    std::ofstream(path) << text;
}

using Files = std::vector<std::pair<std::string, std::string>>;

// A tree that keeps every rule: each layer includes its own headers and those of the layers
// below it, the engine's .cpp files their libraries.
const Files kSoundTree = {
    {"src/engine/core/math.h", "#include <glm/glm.hpp>\n#include <fmt/format.h>\n"},
    {"src/engine/core/log.cpp", "#include \"engine/core/log.h\"\n#include <fmt/format.h>\n"},
    {"src/engine/scene/world.cpp", "#include \"engine/scene/world.h\"\n#include \"engine/core/log.h\"\n"
                                   "#include \"engine/scene/content.h\"\n#include \"engine/scene/type_registry.h\"\n"},
    {"src/engine/assets/assets.cpp", "#include <nlohmann/json.hpp>\n#include \"engine/scene/type_registry.h\"\n"
                                     "#include \"engine/assets/assets.h\"\n"},
    {"src/engine/physics/body.cpp", "#include <btBulletDynamicsCommon.h>\n#include <SDL.h>\n"
                                    "#include \"engine/physics/internal/bullet_support.h\"\n"},
    {"src/engine/physics/internal/bullet_support.h", "#include <btBulletDynamicsCommon.h>\n"},
    {"src/engine/render/renderer.cpp", "#include \"engine/input/input.h\"\n#include \"engine/tween/tween.h\"\n"},
    {"src/engine/ui/button.cpp", "#include \"engine/render/camera.h\"\n#include \"engine/ui/button.h\"\n"},
    {"src/engine/platform/platform.cpp", "#include <SDL.h>\n#include \"engine/render/render_system.h\"\n"
                                         "#include \"engine/ui/gui.h\"\n#include \"engine/assets/assets.h\"\n"},
    {"src/services/audio/audio_service.cpp", "#include \"services/i_service.h\"\n#include \"engine/audio/audio_source.h\"\n"},
    {"src/game/arm/fist.cpp", "#include <vector>\n#include \"engine/physics/rigid_body.h\"\n#include \"game/level.h\"\n"
                              "#include \"game/game_events.h\"\n#include \"services/i_game_factory.h\"\n"},
    {"src/ui/screens/game_screen.cpp", "#include \"game/game_events.h\"\n#include \"ui/ui_manager.h\"\n"
                                       "#include \"engine/ui/gui.h\"\n// Not <imgui.h>: the engine's gui.h\n"},
    {"src/flow/states/game_state_machine.cpp", "#include \"ui/ui_service.h\"\n#include \"game/level.h\"\n"
                                               "#include \"services/audio/audio_manager.h\"\n#include \"flow/game.h\"\n"},
    {"src/app/runner.cpp", "#include \"flow/game.h\"\n#include \"engine/platform/platform.h\"\n#include \"ui/ui_service.h\"\n"},
    {"src/app/newcomer.cpp", "#include \"app/newcomer.h\"\n#include <algorithm>\n#include \"app/screen_view.h\"\n"
                             "#include \"engine/core/math.h\"\n#include \"engine/core/random.h\"\n"},
    {"src/app/screen_sensor.cpp", "#include \"app/screen_view.h\"\n#include \"engine/render/camera.h\"\n"},
};

}  // namespace

TEST(LayerCheck, TheRepositoryKeepsItsLayers) {
    // The same script that judges the made-up trees runs here on the project's own sources, so a
    // forbidden include anywhere it looks fails this test, with the script's output as the
    // message.
    const CheckRun run = RunCheck(SPRINGFIST_SOURCE_DIR);
    EXPECT_EQ(run.exitCode, 0) << run.output;
}

// This guards against a check that is too strict. The sound tree holds lines that are easy to
// misjudge: a header of the engine's core that includes glm and fmt, a physics .cpp that uses its
// own internal header, and a comment in game_screen.cpp that mentions <imgui.h> without including
// it. If the script rejected one of these, the cases below would fail for the wrong reason and
// prove nothing.
TEST(LayerCheck, ATreeThatKeepsTheWholeOrderPasses) {
    TempDir dir;
    for (const auto& [path, text] : kSoundTree) Write(dir, path, text);
    const CheckRun run = RunCheck(dir.Path());
    EXPECT_EQ(run.exitCode, 0) << run.output;
}

// Each case is the sound tree with one file added or replaced: the check must fail and name it,
// and only it.
TEST(LayerCheck, EachBrokenTreeFailsAndNamesTheFile) {
    // The include text carries its own quotes or angle brackets, so a case can use either form.
    // Some cases turn on the file's place alone: src/tools/helper.cpp includes just <vector>,
    // which is fine in fist.cpp, and must fail because its folder has no layer. The folder
    // physics_extra begins like physics but is a different folder, so it gets no access to the
    // internal headers of physics.
    const struct {
        const char* file;
        const char* include;
    } broken[] = {
        // A layer including one above it.
        {"src/services/timer/timer.cpp", "\"game/level.h\""},
        {"src/services/audio/audio_service.cpp", "\"ui/ui_service.h\""},
        {"src/services/audio/audio_service.cpp", "\"flow/managers/ui_manager.h\""},
        {"src/services/data/progress.h", "\"flow/states/state_types.h\""},
        {"src/flow/game.cpp", "\"app/options.h\""},
        {"src/game/level.cpp", "\"app/options.h\""},
        {"src/game/level.cpp", "\"ui/ui_service.h\""},
        {"src/game/level.cpp", "\"flow/game_factory.h\""},
        {"src/game/finish.h", "\"flow/states/game_state_machine.h\""},
        {"src/game/props/crate.h", "\"flow/service_types.h\""},
        {"src/ui/screens/game_screen.cpp", "\"flow/states/reset_state.h\""},
        {"src/ui/ui_service.cpp", "\"flow/managers/prefab_manager.h\""},
        {"src/ui/screens/main_screen.h", "\"app/runner.h\""},
        {"src/engine/scene/world.cpp", "\"game/level.h\""},
        {"src/engine/scene/world.cpp", "\"ui/ui_service.h\""},
        {"src/engine/physics/body.cpp", "\"services/i_service.h\""},
        {"src/engine/platform/platform.cpp", "\"app/options.h\""},
        // Inside the engine, a folder including one above it.
        {"src/engine/core/log.cpp", "\"engine/physics/rigid_body.h\""},
        {"src/engine/core/ref.h", "\"engine/scene/scene_object.h\""},
        {"src/engine/scene/world.cpp", "\"engine/render/render_system.h\""},
        {"src/engine/scene/world.cpp", "\"engine/assets/assets.h\""},
        {"src/engine/scene/template_builder.cpp", "\"engine/assets/type_registry.h\""},
        {"src/engine/physics/rigid_body.cpp", "\"engine/anim/animator.h\""},
        {"src/engine/render/camera.cpp", "\"engine/platform/platform.h\""},
        {"src/engine/render/camera.cpp", "\"engine/ui/canvas.h\""},
        // Folders with no place in the order.
        {"src/engine/gadgets/thing.cpp", "\"engine/core/log.h\""},
        {"src/engine/loose.cpp", "\"engine/core/log.h\""},
        {"src/tools/helper.cpp", "<vector>"},
        // Third-party headers outside the engine's .cpp files.
        {"src/game/arm/fist.cpp", "<btBulletDynamicsCommon.h>"},
        {"src/game/arm/fist.h", "<BulletCollision/CollisionShapes/btBoxShape.h>"},
        {"src/ui/screens/menu.cpp", "<SDL.h>"},
        {"src/ui/screens/menu.cpp", "<SDL2/SDL_events.h>"},
        {"src/services/data/store.cpp", "<sqlite3.h>"},
        {"src/flow/boot.cpp", "<nlohmann/json.hpp>"},
        {"src/game/level_view.cpp", "<GLES3/gl3.h>"},
        {"src/ui/overlay.cpp", "<imgui.h>"},
        {"src/app/main.cpp", "<SDL_mixer.h>"},
        {"src/engine/physics/body.h", "<btBulletDynamicsCommon.h>"},
        {"src/engine/ui/panel.h", "<imgui.h>"},
        {"src/engine/core/log.cpp", "\"../../flow/game.h\""},
        // Internal headers outside their folder.
        {"src/game/level.cpp", "\"engine/physics/internal/physics_detail.h\""},
        {"src/engine/render/mesh.cpp", "\"engine/physics/internal/bullet_support.h\""},
        {"src/engine/physics_extra/joint.cpp", "\"engine/physics/internal/physics_detail.h\""},
        // The newcomer player sees only the screen.
        {"src/app/newcomer.cpp", "\"engine/scene/world.h\""},
        {"src/app/newcomer.h", "\"game/level.h\""},
        {"src/app/newcomer.h", "\"app/perception.h\""},
        {"src/app/screen_view.h", "\"engine/render/camera.h\""},
        {"src/app/newcomer.cpp", "<glm/gtc/matrix_transform.hpp>"},
    };
    for (const auto& c : broken) {
        // A new folder for each case, removed at the end of the pass; in a shared one the broken
        // files of earlier cases would stay and be reported again.
        TempDir dir;
        for (const auto& [path, text] : kSoundTree) Write(dir, path, text);
        Write(dir, c.file, std::string("#pragma once\n#include <vector>\n#include ") + c.include + "\n");
        const CheckRun run = RunCheck(dir.Path());
        // Any non-zero code will do, but a script that could not run at all would give one too.
        // The search for the file's path on the next line tells a real finding from that.
        EXPECT_NE(run.exitCode, 0) << c.file << " " << c.include << "\n" << run.output;
        EXPECT_NE(run.output.find(c.file), std::string::npos) << run.output;
        // The reverse check: no sound file may be blamed. The file under test is skipped because
        // it may itself be part of the sound tree, as src/engine/core/log.cpp is. The colon after
        // the path narrows the search to places where the path heads a report, so a path mentioned
        // in some other way does not count.
        for (const auto& [path, text] : kSoundTree) {
            if (path != c.file) {
                EXPECT_EQ(run.output.find(path + ":"), std::string::npos) << c.file << ": " << run.output;
            }
        }
    }
}
