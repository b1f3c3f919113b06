# The browser build's output: springfist.js and springfist.wasm (the game), springfist.data (the
# content folder, packed), and the page around them (index.html, boot.js, the manifest, the
# icons and the service worker) in the build folder.
set_target_properties(springfist PROPERTIES SUFFIX ".js")
target_link_options(springfist PRIVATE
  -sENVIRONMENT=web
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864 -sTOTAL_STACK=1048576
  -sDISABLE_EXCEPTION_CATCHING=0
  -sFORCE_FILESYSTEM=1 -lidbfs.js
  "-sEXPORTED_RUNTIME_METHODS=['FS','addRunDependency','removeRunDependency']"
  # What SDL's browser code calls from the runtime (emscripten's own SDL adds them the same way).
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/tools/web/sdl-runtime-funcs.json
  --preload-file ${CMAKE_SOURCE_DIR}/content@/content
  --use-preload-cache=0)

file(GLOB_RECURSE SPRINGFIST_CONTENT_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/*)
set(PAGE_DIR ${CMAKE_SOURCE_DIR}/tools/web/page)
file(GLOB PAGE_FILES CONFIGURE_DEPENDS ${PAGE_DIR}/*)
add_custom_command(TARGET springfist POST_BUILD
  COMMAND ${CMAKE_COMMAND} -DPAGE_DIR=${PAGE_DIR} -DOUT_DIR=$<TARGET_FILE_DIR:springfist>
    -P ${CMAKE_SOURCE_DIR}/tools/web/page-files.cmake
  COMMENT "The page, its manifest and its service worker")
# Content changes repack the data file: the link depends on every content file.
set_property(TARGET springfist APPEND PROPERTY LINK_DEPENDS ${SPRINGFIST_CONTENT_FILES} ${PAGE_FILES})
