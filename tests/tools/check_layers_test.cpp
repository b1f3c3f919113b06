#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "run_command.h"
#include "temp_dir.h"

namespace {

using CheckRun = CommandResult;

// Runs tools/check-layers.cmake on the tree under `root`.
CheckRun RunCheck(const std::string& root) {
    const std::string cmd = std::string("'") + SPRINGFIST_CMAKE + "' -DROOT='" + root + "' -P '" +
                            SPRINGFIST_SOURCE_DIR + "/tools/check-layers.cmake' 2>&1";
    return RunCommand(cmd);
}

void Write(const TempDir& dir, const std::string& relative, const std::string& text) {
    const std::filesystem::path path = dir.Path(relative);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

}  // namespace

TEST(LayerCheck, TheRepositoryKeepsItsLayers) {
    const CheckRun run = RunCheck(SPRINGFIST_SOURCE_DIR);
    EXPECT_EQ(run.exitCode, 0) << run.output;
}

TEST(LayerCheck, IncludesAcrossALayerFailAndNameTheFile) {
    const struct {
        const char* file;
        const char* include;
    } broken[] = {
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
        {"src/engine/scene/world.cpp", "\"game/level.h\""},
        {"src/engine/scene/world.cpp", "\"ui/ui_service.h\""},
        {"src/engine/core/log.cpp", "\"../../flow/game.h\""},
        {"src/services/audio/audio_service.cpp", "\"flow/managers/ui_manager.h\""},
        {"src/game/level.cpp", "\"flow/game_factory.h\""},
        {"src/game/props/crate.h", "\"flow/service_types.h\""},
        {"src/ui/ui_service.cpp", "\"flow/managers/prefab_manager.h\""},
        {"src/ui/screens/main_screen.h", "\"flow/states_extra.h\""},
        {"src/game/level.cpp", "\"engine/physics/internal/physics_detail.h\""},
        {"src/engine/render/mesh.cpp", "\"engine/physics/internal/bullet_support.h\""},
        {"src/engine/physics_extra/joint.cpp", "\"engine/physics/internal/physics_detail.h\""},
        {"src/app/newcomer.cpp", "\"engine/scene/world.h\""},
        {"src/app/newcomer.h", "\"game/level.h\""},
        {"src/app/newcomer.h", "\"app/perception.h\""},
        {"src/app/screen_view.h", "\"engine/render/camera.h\""},
        {"src/app/newcomer.cpp", "<glm/gtc/matrix_transform.hpp>"},
    };
    for (const auto& c : broken) {
        TempDir dir;
        Write(dir, "src/engine/core/ok.cpp", "#include <btBulletDynamicsCommon.h>\n#include \"engine/core/log.h\"\n");
        Write(dir, c.file, std::string("#pragma once\n#include <vector>\n#include ") + c.include + "\n");
        const CheckRun run = RunCheck(dir.Path());
        EXPECT_NE(run.exitCode, 0) << c.file << " " << c.include << "\n" << run.output;
        EXPECT_NE(run.output.find(c.file), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("ok.cpp"), std::string::npos) << run.output;
    }
}

TEST(LayerCheck, EngineSourcesAndGameCodeOnEngineHeadersPass) {
    TempDir dir;
    Write(dir, "src/engine/physics/body.cpp", "#include <btBulletDynamicsCommon.h>\n#include <SDL.h>\n");
    Write(dir, "src/engine/assets/load.cpp", "#include <nlohmann/json.hpp>\n#include \"engine/ui/button.h\"\n");
    Write(dir, "src/engine/core/math.h", "#include <glm/glm.hpp>\n#include <fmt/format.h>\n");
    Write(dir, "src/engine/physics/internal/bullet_support.h", "#include <btBulletDynamicsCommon.h>\n");
    Write(dir, "src/engine/physics/world.cpp", "#include \"engine/physics/internal/bullet_support.h\"\n");
    Write(dir, "src/game/arm/fist.cpp",
          "#include <vector>\n#include \"engine/physics/rigid_body.h\"\n#include \"game/level.h\"\n"
          "#include \"ui/ui_service.h\"\n#include <glm/glm.hpp>\n#include \"flow/states/game_state_machine.h\"\n"
          "#include \"services/i_game_factory.h\"\n");
    Write(dir, "src/ui/screens/game_screen.h", "#include \"flow/states/state_types.h\"\n#include \"ui/ui_manager.h\"\n");
    Write(dir, "src/ui/overlay.cpp", "// Not <imgui.h>: the engine's gui.h\n#include \"engine/ui/gui.h\"\n");
    Write(dir, "src/services/audio/audio_service.cpp",
          "#include \"services/i_service.h\"\n#include \"engine/audio/audio_source.h\"\n");
    Write(dir, "src/flow/game.cpp", "#include \"services/audio/audio_manager.h\"\n#include \"flow/game.h\"\n");
    Write(dir, "src/app/newcomer.cpp",
          "#include \"app/newcomer.h\"\n#include <algorithm>\n#include \"app/screen_view.h\"\n"
          "#include \"engine/core/math.h\"\n#include \"engine/core/random.h\"\n");
    Write(dir, "src/app/screen_sensor.cpp", "#include \"app/screen_view.h\"\n#include \"engine/render/camera.h\"\n");
    const CheckRun run = RunCheck(dir.Path());
    EXPECT_EQ(run.exitCode, 0) << run.output;
}
