# Layers that the build enforces. A library is compiled against a view of the source tree that
# holds only the folders it may use, so an include of a higher layer does not compile. The SDL
# front end's folder is left out of every view but the top target's.
#
#   nb_layer(TARGET FOLDER...)   FOLDER is relative to the project root (`platform`, `app/audio`)

function(nb_layer target)
  set(view "${CMAKE_BINARY_DIR}/layers/${target}")
  file(REMOVE_RECURSE "${view}")
  foreach(folder IN LISTS ARGN)
    if(folder STREQUAL "platform")
      # Every entry of platform/ but the SDL back end and the network clients, so that only the
      # top target can reach them.
      file(GLOB entries CONFIGURE_DEPENDS LIST_DIRECTORIES true RELATIVE "${PROJECT_SOURCE_DIR}/platform"
           "${PROJECT_SOURCE_DIR}/platform/*")
      file(MAKE_DIRECTORY "${view}/platform")
      foreach(entry IN LISTS entries)
        if(NOT entry STREQUAL "sdl" AND NOT entry STREQUAL "net" AND NOT entry STREQUAL "CMakeLists.txt")
          file(CREATE_LINK "${PROJECT_SOURCE_DIR}/platform/${entry}" "${view}/platform/${entry}" SYMBOLIC)
        endif()
      endforeach()
    else()
      get_filename_component(parent "${view}/${folder}" DIRECTORY)
      file(MAKE_DIRECTORY "${parent}")
      file(CREATE_LINK "${PROJECT_SOURCE_DIR}/${folder}" "${view}/${folder}" SYMBOLIC)
    endif()
  endforeach()
  target_include_directories(${target} PRIVATE "${view}")
endfunction()

# The folders of each layer, lowest first. A layer sees its own folders and every lower layer's.
set(NB_LAYER_PLATFORM platform)
set(NB_LAYER_CORE ${NB_LAYER_PLATFORM} app/frame app/audio app/fish app/back app/bubble)
set(NB_LAYER_SERVICES ${NB_LAYER_CORE} services)
set(NB_LAYER_ACTIVITIES ${NB_LAYER_SERVICES} activities)
# The practice tests stand on the activities' drag core and question blocks; the parental area on
# the services (connectivity). Neither sees the other.
set(NB_LAYER_PRACTICE ${NB_LAYER_ACTIVITIES} practice)
set(NB_LAYER_PARENTAL ${NB_LAYER_SERVICES} parental)
set(NB_LAYER_SCREENS ${NB_LAYER_ACTIVITIES} practice parental app/home app/intro app/playground)
