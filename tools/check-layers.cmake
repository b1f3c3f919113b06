# Checks the includes of every source under ROOT/src against the layers:
#   - game code (flow, services, game, ui) and the app include no SDL, GL, Bullet, SQLite, ImGui,
#     stb or JSON header: only the engine's .cpp files may;
#   - engine headers include no third-party header but GLM's and fmt's (they are the engine's API),
#     except the headers in a facility's internal/ folder, which only that facility includes;
#   - the engine includes no game or app code, and climbs out of its folder with no "../";
#   - services include nothing from the game flow (the registry's IService, the scene singletons'
#     base and the audio manager live in services/);
#   - game and UI code include from the game flow only its state machine (flow/states/), which
#     the level and the screens drive by entering states by type; the factory's interface, the
#     project manager and the UI manager live in services/ and ui/;
#   - the newcomer automatic player's mind (app/newcomer.*) and what it is shown
#     (app/screen_view.h) include nothing but each other, the engine's math and random
#     generator, and the standard library: it can know no more of the game than the screen.
# Usage: cmake -DROOT=<repository> -P tools/check-layers.cmake
# Prints one line per broken include and fails when there is any.

if(NOT ROOT)
  get_filename_component(ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
endif()

# Headers of the libraries the engine wraps, as the code names them.
set(THIRD_PARTY "^(SDL[A-Za-z0-9_]*\\.h|SDL2/|GL/|GLES[23]?/|EGL/|KHR/|bt[A-Z][A-Za-z0-9_]*\\.h|Bullet|LinearMath/|sqlite3|imgui|backends/imgui|nlohmann/|stb/|stb_)")
set(GAME_FOLDERS "^(flow|services|game|ui|app)/")

set(broken 0)
function(report file message)
  file(RELATIVE_PATH rel "${ROOT}" "${file}")
  message(NOTICE "${rel}: ${message}")
  set(broken 1 PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE sources "${ROOT}/src/*.h" "${ROOT}/src/*.hpp" "${ROOT}/src/*.cpp" "${ROOT}/src/*.cc")
foreach(file IN LISTS sources)
  file(RELATIVE_PATH rel "${ROOT}/src" "${file}")
  string(REGEX MATCH "^[^/]+" layer "${rel}")
  set(isHeader FALSE)
  if(file MATCHES "\\.(h|hpp)$")
    set(isHeader TRUE)
  endif()
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "[<\"]([^>\"]+)[>\"]")
      continue()
    endif()
    set(target "${CMAKE_MATCH_1}")
    if(target MATCHES "^(engine/[^/]+/)internal/")
      string(LENGTH "${CMAKE_MATCH_1}" owner_length)
      string(SUBSTRING "${rel}" 0 ${owner_length} owner)
      if(NOT owner STREQUAL CMAKE_MATCH_1)
        report("${file}" "includes \"${target}\"; only ${CMAKE_MATCH_1} includes its internal/ headers")
      endif()
    endif()
    if(rel MATCHES "^app/(newcomer\\.(h|cpp)|screen_view\\.h)$")
      set(seen FALSE)
      if(line MATCHES "\"" AND target MATCHES "^(app/newcomer\\.h|app/screen_view\\.h|engine/core/math\\.h|engine/core/random\\.h)$")
        set(seen TRUE)
      elseif(line MATCHES "<" AND NOT target MATCHES "/")
        set(seen TRUE)
      endif()
      if(NOT seen)
        report("${file}" "includes \"${target}\"; the newcomer sees only the screen: app/screen_view.h, engine/core/math.h, engine/core/random.h and the standard library")
      endif()
    endif()
    if(layer STREQUAL "engine")
      if(isHeader AND target MATCHES "${THIRD_PARTY}" AND NOT rel MATCHES "^engine/[^/]+/internal/")
        report("${file}" "the engine header includes <${target}>; third-party headers belong in the engine's .cpp files")
      endif()
      if(target MATCHES "${GAME_FOLDERS}")
        report("${file}" "the engine includes \"${target}\"; the engine never includes game or app code")
      endif()
      if(target MATCHES "(^|/)\\.\\./")
        report("${file}" "the engine includes \"${target}\"; include engine headers as \"engine/...\"")
      endif()
    else()
      if(target MATCHES "${THIRD_PARTY}")
        report("${file}" "includes the third-party header <${target}>; only src/engine/*.cpp may, game code goes through engine headers")
      endif()
      if(layer STREQUAL "services" AND target MATCHES "^flow/")
        report("${file}" "includes \"${target}\"; services never depend on the game flow (shared declarations go in services/)")
      endif()
      if((layer STREQUAL "game" OR layer STREQUAL "ui") AND target MATCHES "^flow/" AND NOT target MATCHES "^flow/states/")
        report("${file}" "includes \"${target}\"; game and UI code use only the flow's state machine (flow/states/), shared declarations go in services/")
      endif()
    endif()
  endforeach()
endforeach()

if(broken)
  message(FATAL_ERROR "check-layers: includes cross the layers (see above)")
endif()
message(NOTICE "check-layers: ${ROOT}/src keeps its layers")
