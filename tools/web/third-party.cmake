# The browser build's third-party libraries: SDL2, SDL2_mixer, Bullet, SQLite and Dear ImGui built
# for the browser by tools/web/build-libs (SPRINGFIST_WEB_LIBS is its folder), and the header-only
# libraries (GLM, fmt, nlohmann-json, stb) from the machine's own Debian packages. Only their
# folders are put on the include path: the machine's /usr/include holds headers for Linux.
set(SPRINGFIST_WEB_LIBS "" CACHE PATH "Folder of the browser libraries (tools/web/build-libs prints it)")
if(NOT EXISTS "${SPRINGFIST_WEB_LIBS}/done")
  message(FATAL_ERROR "SPRINGFIST_WEB_LIBS (${SPRINGFIST_WEB_LIBS}) holds no finished library build: run tools/install-deps --web")
endif()

# The game catches exceptions where it reads content and options; the browser build keeps that.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

set(SPRINGFIST_WEB_HEADERS ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${SPRINGFIST_WEB_HEADERS})
foreach(dir glm nlohmann fmt stb)
  if(NOT EXISTS /usr/include/${dir})
    message(FATAL_ERROR "/usr/include/${dir} is missing: run tools/install-deps")
  endif()
  file(CREATE_LINK /usr/include/${dir} ${SPRINGFIST_WEB_HEADERS}/${dir} SYMBOLIC)
endforeach()

add_library(glm::glm INTERFACE IMPORTED)
target_include_directories(glm::glm SYSTEM INTERFACE ${SPRINGFIST_WEB_HEADERS})
add_library(fmt::fmt INTERFACE IMPORTED)
target_include_directories(fmt::fmt SYSTEM INTERFACE ${SPRINGFIST_WEB_HEADERS})
target_compile_definitions(fmt::fmt INTERFACE FMT_HEADER_ONLY)

# stb's implementations, which on the desktop come from Debian's libstb.
add_library(stb_web STATIC tools/web/stb.c)
target_include_directories(stb_web SYSTEM PUBLIC ${SPRINGFIST_WEB_HEADERS})

set(L ${SPRINGFIST_WEB_LIBS}/lib)
add_library(springfist_third_party INTERFACE)
target_include_directories(springfist_third_party SYSTEM INTERFACE ${SPRINGFIST_WEB_LIBS}/include/SDL2
  ${SPRINGFIST_WEB_LIBS}/include ${SPRINGFIST_WEB_LIBS}/include/imgui ${SPRINGFIST_WEB_LIBS}/include/bullet
  ${SPRINGFIST_WEB_HEADERS})
target_compile_definitions(springfist_third_party INTERFACE IMGUI_IMPL_OPENGL_ES3)
target_link_libraries(springfist_third_party INTERFACE ${L}/libSDL2_mixer.a ${L}/libSDL2.a ${L}/libBulletDynamics.a
  ${L}/libBulletCollision.a ${L}/libLinearMath.a ${L}/libsqlite3.a ${L}/libimgui.a stb_web)

# Whole archives (the layers' self-registering types), as on the desktop.
set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE "LINKER:--whole-archive" "<LINK_ITEM>" "LINKER:--no-whole-archive")
set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED TRUE)
