# The browser build (the `web` preset, under Emscripten): SDL2 and friends from the prefix that
# tools/web/deps.sh fills, the game linked as numbloom.js/.wasm with its assets packed beside it in
# numbloom.data, and the page around it. tools/web/build.sh runs it all.

set(NUMBLOOM_WEB_PREFIX "${PROJECT_SOURCE_DIR}/build/web-deps/prefix" CACHE PATH
    "Where tools/web/deps.sh put SDL2 and friends for the browser")
# Before the toolchain's own folder, which holds a config of its SDL2 port (that would download).
list(PREPEND CMAKE_FIND_ROOT_PATH "${NUMBLOOM_WEB_PREFIX}")
list(PREPEND CMAKE_PREFIX_PATH "${NUMBLOOM_WEB_PREFIX}")
find_package(SDL2 CONFIG REQUIRED)
find_package(SDL2_image CONFIG REQUIRED)
find_package(SDL2_mixer CONFIG REQUIRED)
find_package(SDL2_ttf CONFIG REQUIRED)
# The mixer's config names libvorbisfile alone; libvorbis and libogg come with this one.
find_package(Vorbis CONFIG REQUIRED)
# Under the name the desktop's pkg-config gives, so the front end's target links it unchanged.
add_library(PkgConfig::SDL2 INTERFACE IMPORTED)
target_link_libraries(PkgConfig::SDL2 INTERFACE SDL2_image::SDL2_image-static
                      SDL2_mixer::SDL2_mixer-static Vorbis::vorbisfile SDL2_ttf::SDL2_ttf-static
                      SDL2::SDL2-static)

include(CheckIncludeFileCXX)
set(CMAKE_REQUIRED_FLAGS -std=c++20)
check_include_file_cxx(coroutine NUMBLOOM_HAVE_COROUTINE)
unset(CMAKE_REQUIRED_FLAGS)
if(NOT NUMBLOOM_HAVE_COROUTINE)
  include_directories(BEFORE SYSTEM ${PROJECT_SOURCE_DIR}/tools/web/compat)
  # The compiler still names the TS's types when it finds them; that is the point here.
  add_compile_options(-Wno-deprecated-experimental-coroutine)
endif()

# No exception catching (the toolchain's default): the game catches none, and with catching on,
# unwinding into the browser's frame loop would free the stack that the running game lives on.

# The game finds its assets at share/numbloom below the working folder ("/") when it cannot read
# its own path, which a page cannot; the packed files land there.
function(nb_web_page)
  set(page "${PROJECT_SOURCE_DIR}/platform/sdl/page")
  target_sources(nb_sdl PRIVATE ${PROJECT_SOURCE_DIR}/platform/sdl/web.cpp)
  target_link_options(numbloom PRIVATE
    -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
    -sEXPORTED_RUNTIME_METHODS=ccall -lidbfs.js
    # What SDL's audio asks of the toolchain's JavaScript library (a file: the names hold "$").
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${page}/library_funcs.json"
    "SHELL:--pre-js ${page}/pre.js"
    "SHELL:--preload-file ${NUMBLOOM_ASSET_DIR}@/share/numbloom"
    "SHELL:--exclude-file *.stamps*" "SHELL:--exclude-file *.node*")
  set_property(TARGET numbloom APPEND PROPERTY LINK_DEPENDS "${page}/pre.js")
  add_dependencies(numbloom assets)
  # The page beside the game's files.
  set(out "${CMAKE_BINARY_DIR}/app")
  add_custom_command(OUTPUT "${out}/index.html" "${out}/page.js"
    COMMAND ${CMAKE_COMMAND} -E copy_if_different "${page}/index.html" "${page}/page.js" "${out}"
    DEPENDS "${page}/index.html" "${page}/page.js")
  add_custom_target(web_page ALL DEPENDS "${out}/index.html" "${out}/page.js")
endfunction()
cmake_language(DEFER CALL nb_web_page)
