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
  set(web_assets "${CMAKE_BINARY_DIR}/web-assets")
  target_sources(nb_sdl PRIVATE ${PROJECT_SOURCE_DIR}/platform/sdl/web.cpp)
  target_link_options(numbloom PRIVATE
    -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
    -sEXPORTED_RUNTIME_METHODS=ccall -lidbfs.js
    # What SDL's audio asks of the toolchain's JavaScript library (a file: the names hold "$").
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${page}/library_funcs.json"
    "SHELL:--pre-js ${page}/pre.js"
    "SHELL:--preload-file ${web_assets}@/share/numbloom"
    "SHELL:--exclude-file *.stamps*")
  # The page downloads its own copy of the assets, made smaller for the web; the game is packed
  # anew whenever that copy changed.
  add_custom_target(web_assets
    COMMAND bash "${PROJECT_SOURCE_DIR}/tools/web/assets.sh" "${NUMBLOOM_ASSET_DIR}" "${web_assets}"
    COMMENT "Making the assets smaller for the web (cached)")
  add_dependencies(web_assets assets)
  set_property(TARGET numbloom APPEND PROPERTY LINK_DEPENDS "${page}/pre.js"
               "${web_assets}/.stamps/changed")
  add_dependencies(numbloom web_assets)

  # The page beside the game's files: its script, the manifest and the icons drawn from our art
  # (the maskable one fills the square), then the page and its service worker stamped with the
  # build's version, which hashes all of them.
  set(out "${CMAKE_BINARY_DIR}/app")
  find_program(NB_RSVG_CONVERT rsvg-convert REQUIRED)
  find_program(NB_NODE node REQUIRED)
  set(icons "${out}/icon-192.png" "${out}/icon-512.png" "${out}/icon-maskable-512.png")
  add_custom_command(OUTPUT ${icons}
    COMMAND ${NB_RSVG_CONVERT} -w 192 -h 192 -o "${out}/icon-192.png" "${page}/icon.svg"
    COMMAND ${NB_RSVG_CONVERT} -w 512 -h 512 -o "${out}/icon-512.png" "${page}/icon.svg"
    COMMAND ${NB_RSVG_CONVERT} -s "${page}/icon-maskable.css" -w 512 -h 512
            -o "${out}/icon-maskable-512.png" "${page}/icon.svg"
    DEPENDS "${page}/icon.svg" "${page}/icon-maskable.css")
  add_custom_command(OUTPUT "${out}/page.js" "${out}/manifest.webmanifest"
    COMMAND ${CMAKE_COMMAND} -E copy_if_different "${page}/page.js" "${page}/manifest.webmanifest"
            "${out}"
    DEPENDS "${page}/page.js" "${page}/manifest.webmanifest")
  add_custom_command(OUTPUT "${out}/index.html" "${out}/sw.js"
    COMMAND ${NB_NODE} "${PROJECT_SOURCE_DIR}/tools/web/version.js" "${page}" "${out}"
    DEPENDS numbloom "${page}/index.html" "${page}/sw.js" "${PROJECT_SOURCE_DIR}/tools/web/version.js"
            "${out}/page.js" "${out}/manifest.webmanifest" ${icons})
  add_custom_target(web_page ALL DEPENDS "${out}/index.html" "${out}/sw.js")
endfunction()
cmake_language(DEFER CALL nb_web_page)
