# Checks the includes of every source under ROOT/src against the layers. The layers, lowest first:
#   the engine's folders in their order (core at the bottom, then scene, which owns the type
#   registry and the template builder, then the facilities built on it), then services, game, ui,
#   flow and app. A source may include headers of its own layer and of the layers below it, never
#   of one above it: lower layers report (events), higher layers decide. Since the order is one
#   line, no two folders can include each other.
# Besides:
#   - game code (services, game, ui, flow) and the app include no SDL, GL, Bullet, SQLite, ImGui,
#     stb or JSON header: only the engine's .cpp files may;
#   - engine headers include no third-party header but GLM's and fmt's (they are the engine's API);
#   - the engine climbs out of its folder with no "../" (engine headers are "engine/...");
#   - an engine folder's internal/ headers are included only inside that folder;
#   - the newcomer automatic player's mind (app/newcomer.*) and what it is shown
#     (app/screen_view.h) include nothing but each other, the engine's math and random
#     generator, and the standard library: it can know no more of the game than the screen;
#   - every folder under src/ and src/engine/ has its place in the order.
# Usage: cmake -DROOT=<repository> -P tools/check-layers.cmake
# Prints one line per broken include and fails when there is any.

if(NOT ROOT)
  get_filename_component(ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
endif()

# The layers, lowest first. An engine folder is named "engine/<folder>".
set(LAYERS
  engine/core
  engine/scene
  engine/assets
  engine/tween
  engine/input
  engine/physics
  engine/anim
  engine/audio
  engine/haptics
  engine/prefs
  engine/analytics
  engine/render
  engine/ui
  engine/platform
  services
  game
  ui
  flow
  app)

# Headers of the libraries the engine wraps, as the code names them.
set(THIRD_PARTY "^(SDL[A-Za-z0-9_]*\\.h|SDL2/|GL/|GLES[23]?/|EGL/|KHR/|bt[A-Z][A-Za-z0-9_]*\\.h|Bullet|LinearMath/|sqlite3|imgui|backends/imgui|nlohmann/|stb/|stb_)")

set(broken 0)
function(report file message)
  file(RELATIVE_PATH rel "${ROOT}" "${file}")
  message(NOTICE "${rel}: ${message}")
  set(broken 1 PARENT_SCOPE)
endfunction()

# The layer a path under src/ (a source's, or an include's) belongs to: "engine/physics" for
# engine/physics/rigid_body.h, "game" for game/arm/fist.h; empty for an engine file outside any
# folder or for what is not a project path at all.
function(layer_of path out)
  set(layer "")
  if(path MATCHES "^engine/([^/]+)/")
    set(layer "engine/${CMAKE_MATCH_1}")
  elseif(path MATCHES "^(services|game|ui|flow|app)/")
    set(layer "${CMAKE_MATCH_1}")
  endif()
  set(${out} "${layer}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE sources "${ROOT}/src/*.h" "${ROOT}/src/*.hpp" "${ROOT}/src/*.cpp" "${ROOT}/src/*.cc")
foreach(file IN LISTS sources)
  file(RELATIVE_PATH rel "${ROOT}/src" "${file}")
  string(REGEX MATCH "^[^/]+" top "${rel}")
  layer_of("${rel}" layer)
  list(FIND LAYERS "${layer}" rank)
  if(rank EQUAL -1)
    if(top STREQUAL "engine" AND NOT rel MATCHES "^engine/[^/]+/")
      report("${file}" "engine sources live in a facility folder (src/engine/<folder>/)")
    else()
      string(REGEX MATCH "^(engine/)?[^/]+" folder "${rel}")
      report("${file}" "src/${folder}/ has no place in the layer order (tools/check-layers.cmake)")
    endif()
    continue()
  endif()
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
    if(top STREQUAL "engine")
      if(isHeader AND target MATCHES "${THIRD_PARTY}" AND NOT rel MATCHES "^engine/[^/]+/internal/")
        report("${file}" "the engine header includes <${target}>; third-party headers belong in the engine's .cpp files")
      endif()
      if(target MATCHES "(^|/)\\.\\./")
        report("${file}" "the engine includes \"${target}\"; include engine headers as \"engine/...\"")
      endif()
    elseif(target MATCHES "${THIRD_PARTY}")
      report("${file}" "includes the third-party header <${target}>; only src/engine/*.cpp may, game code goes through engine headers")
    endif()
    layer_of("${target}" targetLayer)
    if(targetLayer STREQUAL "")
      continue()
    endif()
    list(FIND LAYERS "${targetLayer}" targetRank)
    if(targetRank GREATER rank)
      report("${file}" "${layer} includes \"${target}\" from ${targetLayer}, a higher layer; lower layers report (events), higher ones decide")
    endif()
  endforeach()
endforeach()

if(broken)
  message(FATAL_ERROR "check-layers: includes cross the layers (see above)")
endif()
message(NOTICE "check-layers: ${ROOT}/src keeps its layers")
