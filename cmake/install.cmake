# `cmake --install`: the executable, its assets, what a desktop needs to list the game (icons, a
# desktop entry, metainfo with screenshots, a manual page), and the licences and notices that
# every copy must carry.
install(TARGETS numbloom RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The fonts are Debian's own: where the system has them, the game links to them rather than
# carrying a second copy that the system's security and font updates would pass by.
set(system_font_dir "")
if(NOT EMSCRIPTEN)
  foreach(dir /usr/share/fonts/truetype/andika /usr/share/fonts/truetype/fonts-sil-andika)
    if(NOT system_font_dir AND EXISTS ${dir}/Andika-Bold.ttf AND EXISTS ${dir}/Andika-Regular.ttf)
      set(system_font_dir ${dir})
    endif()
  endforeach()
endif()
set(system_fonts OFF)
if(system_font_dir)
  set(system_fonts ON)
endif()
option(NUMBLOOM_SYSTEM_FONTS "Link the installed fonts to the system's copies" ${system_fonts})
if(NUMBLOOM_SYSTEM_FONTS AND NOT system_font_dir)
  message(FATAL_ERROR "NUMBLOOM_SYSTEM_FONTS: the system has no Andika fonts (fonts-sil-andika)")
endif()
set(font_rule)
if(NUMBLOOM_SYSTEM_FONTS)
  set(font_rule PATTERN "*.ttf" EXCLUDE)
endif()
install(DIRECTORY ${NUMBLOOM_ASSET_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/numbloom
        PATTERN ".stamps" EXCLUDE PATTERN ".node" EXCLUDE ${font_rule})
if(NUMBLOOM_SYSTEM_FONTS)
  install(CODE "set(system_font_dir [[${system_font_dir}]])
                set(font_dir [[${CMAKE_INSTALL_DATADIR}/numbloom/fonts]])")
  install(SCRIPT cmake/link_fonts.cmake)
endif()
if(EMSCRIPTEN)
  return()
endif()

set(NUMBLOOM_HOMEPAGE "https://numbloom.example/" CACHE STRING
    "The game's home page; a release publishes the build's screenshots under its screenshots/")
option(NUMBLOOM_SCREENSHOTS "Take the metainfo's screenshots with the headless runner" ON)
find_program(NUMBLOOM_RSVG_CONVERT rsvg-convert REQUIRED)
find_program(NUMBLOOM_GZIP gzip REQUIRED)
set(desktop_src ${PROJECT_SOURCE_DIR}/tools/desktop)
set(desktop_out ${CMAKE_BINARY_DIR}/desktop)
set(app_id org.numbloom.Numbloom)
set(desktop_files)

# Icons: the SVG as drawn, and the usual PNG sizes rasterised from it.
set(icon_svg ${PROJECT_SOURCE_DIR}/assets/art/icon.svg)
foreach(size 16 22 24 32 48 64 128 256 512)
  set(png ${desktop_out}/icons/${size}x${size}/${app_id}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${desktop_out}/icons/${size}x${size}
    COMMAND ${NUMBLOOM_RSVG_CONVERT} -w ${size} -h ${size} -f png -o ${png} ${icon_svg}
    DEPENDS ${icon_svg} VERBATIM)
  list(APPEND desktop_files ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${icon_svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${app_id}.svg)

# Screenshots: the headless runner plays a short script on each scene, at 16:9.
set(shots "home:Home:The home screen: a landscape to scroll, one activity after another"
          "counting:Counting:Counting: how many balloons?"
          "compare:Compare:Compare: which group has more?"
          "arrangement:Arrangement:Arrangement: smallest or biggest first")
set(NUMBLOOM_SCREENSHOTS_XML "")
set(shot_type " type=\"default\"")
file(MAKE_DIRECTORY ${desktop_out}/screenshots)
foreach(shot ${shots})
  string(REPLACE ":" ";" parts "${shot}")
  list(GET parts 0 name)
  list(GET parts 1 scene)
  list(GET parts 2 caption)
  string(APPEND NUMBLOOM_SCREENSHOTS_XML
         "    <screenshot${shot_type}>\n      <caption>${caption}</caption>\n"
         "      <image type=\"source\" width=\"1280\" height=\"720\">"
         "${NUMBLOOM_HOMEPAGE}screenshots/${name}.png</image>\n    </screenshot>\n")
  set(shot_type "")
  if(NUMBLOOM_SCREENSHOTS)
    set(script ${desktop_src}/screenshots/${name}.nbs)
    set(png ${desktop_out}/screenshots/${name}.png)
    add_custom_command(OUTPUT ${png}
      COMMAND numbloom --headless --screen 1280x720 --assets ${NUMBLOOM_ASSET_DIR}
              --scene ${scene} --script ${script}
      WORKING_DIRECTORY ${desktop_out}/screenshots
      DEPENDS numbloom ${script} ${NUMBLOOM_ASSET_DIR}/.stamps/all.key VERBATIM)
    list(APPEND desktop_files ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/numbloom/screenshots)
  endif()
endforeach()

configure_file(${desktop_src}/${app_id}.metainfo.xml.in ${desktop_out}/${app_id}.metainfo.xml
               @ONLY)
configure_file(${desktop_src}/numbloom.6 ${desktop_out}/numbloom.6 @ONLY)

# The copyright file in the machine-readable form distributions read; the pictures made from the
# emoji artwork come from the image manifest.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/assets/images.tsv)
file(STRINGS ${PROJECT_SOURCE_DIR}/assets/images.tsv image_rows REGEX "\temoji:")
set(NUMBLOOM_EMOJI_FILES "")
foreach(row ${image_rows})
  string(REGEX REPLACE "\t.*" "" image "${row}")
  string(APPEND NUMBLOOM_EMOJI_FILES
         "\n ${CMAKE_INSTALL_DATADIR}/numbloom/images/${image}.png")
endforeach()
configure_file(${desktop_src}/copyright.in ${desktop_out}/copyright @ONLY)

# Compressed as distributions want them: no name or time inside, so the same bytes every build.
foreach(doc numbloom.6 changelog)
  set(source ${desktop_out}/${doc})
  if(doc STREQUAL changelog)
    set(source ${desktop_src}/changelog)
  endif()
  add_custom_command(OUTPUT ${desktop_out}/${doc}.gz
    COMMAND ${NUMBLOOM_GZIP} -9nc ${source} > ${desktop_out}/${doc}.gz
    DEPENDS ${source})
  list(APPEND desktop_files ${desktop_out}/${doc}.gz)
endforeach()
add_custom_target(desktop_files ALL DEPENDS ${desktop_files})
add_dependencies(desktop_files assets)

install(FILES ${desktop_src}/${app_id}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${desktop_out}/${app_id}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${desktop_out}/numbloom.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

# The licences and notices, in the folder every platform's packages use for them.
set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/numbloom)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/NOTICE.md
              ${desktop_out}/copyright ${desktop_out}/changelog.gz
        DESTINATION ${doc_dir})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/licenses/ DESTINATION ${doc_dir}/licenses)
