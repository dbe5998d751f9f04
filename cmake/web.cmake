# The browser build (the `web` preset, under Emscripten): SDL2 and friends from the prefix that
# tools/web/deps.sh fills, the game linked as numbloom.js/.wasm with its assets packed beside it in
# numbloom.data, and the page around it. tools/web/build.sh runs it all.

set(NUMBLOOM_WEB_PREFIX "${PROJECT_SOURCE_DIR}/build/web-deps/prefix" CACHE PATH
    "Where tools/web/deps.sh put SDL2 and friends for the browser")
list(APPEND CMAKE_FIND_ROOT_PATH "${NUMBLOOM_WEB_PREFIX}")
list(APPEND CMAKE_PREFIX_PATH "${NUMBLOOM_WEB_PREFIX}")
find_package(SDL2 CONFIG REQUIRED)
find_package(SDL2_image CONFIG REQUIRED)
find_package(SDL2_mixer CONFIG REQUIRED)
find_package(SDL2_ttf CONFIG REQUIRED)
# Under the name the desktop's pkg-config gives, so the front end's target links it unchanged.
add_library(PkgConfig::SDL2 INTERFACE IMPORTED)
target_link_libraries(PkgConfig::SDL2 INTERFACE SDL2_image::SDL2_image-static
                      SDL2_mixer::SDL2_mixer-static SDL2_ttf::SDL2_ttf-static SDL2::SDL2-static)

# nlohmann's JSON and the prefs' damaged-file recovery throw and catch.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# The game finds its assets at share/numbloom below the working folder ("/") when it cannot read
# its own path, which a page cannot; the packed files land there.
function(nb_web_page)
  set(page "${PROJECT_SOURCE_DIR}/platform/sdl/page")
  target_sources(nb_sdl PRIVATE ${PROJECT_SOURCE_DIR}/platform/sdl/web.cpp)
  target_link_options(numbloom PRIVATE
    -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
    -sEXPORTED_RUNTIME_METHODS=ccall -lidbfs.js
    "SHELL:--pre-js ${page}/pre.js"
    "SHELL:--preload-file ${NUMBLOOM_ASSET_DIR}@/share/numbloom"
    "SHELL:--exclude-file *.stamps*" "SHELL:--exclude-file *.node*")
  set_property(TARGET numbloom APPEND PROPERTY LINK_DEPENDS "${page}/pre.js")
  add_dependencies(numbloom assets)
  add_custom_command(TARGET numbloom POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different "${page}/index.html" "${page}/page.js"
            "$<TARGET_FILE_DIR:numbloom>"
    COMMENT "Copying the page beside the game")
endfunction()
cmake_language(DEFER CALL nb_web_page)
