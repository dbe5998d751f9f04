# At install time: the game's fonts as links to the system's. Relative under the system's own
# prefix, as packages want their links; absolute from any other prefix.
set(fonts "${CMAKE_INSTALL_PREFIX}/${font_dir}")
file(MAKE_DIRECTORY "$ENV{DESTDIR}${fonts}")
set(target "${system_font_dir}")
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  file(RELATIVE_PATH target "${fonts}" "${system_font_dir}")
endif()
foreach(font Andika-Bold.ttf Andika-Regular.ttf)
  message(STATUS "Linking: $ENV{DESTDIR}${fonts}/${font} -> ${target}/${font}")
  file(CREATE_LINK "${target}/${font}" "$ENV{DESTDIR}${fonts}/${font}" SYMBOLIC)
endforeach()
