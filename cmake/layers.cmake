# Layers that the build enforces. A library is compiled against a view of the source tree that
# holds only the folders its layer may use (cmake/layer_map.cmake), so an include of a higher layer
# does not compile. Includes that could walk out of a view (`..`, paths relative to the including
# file) are refused by the layer check (cmake/check_layers.cmake), a test.
#
#   nb_layer(TARGET LAYER)   LAYER is one of NB_LAYERS (`core`, `screens`)

include(${CMAKE_CURRENT_LIST_DIR}/layer_map.cmake)

function(nb_layer target layer)
  if(NOT layer IN_LIST NB_LAYERS)
    message(FATAL_ERROR "nb_layer: ${layer} is not a layer (${NB_LAYERS})")
  endif()
  nb_layer_visible_folders(${layer} folders)
  set(backends ${NB_LAYER_backends_FOLDERS})
  set(view "${CMAKE_BINARY_DIR}/layers/${target}")
  file(REMOVE_RECURSE "${view}")
  foreach(folder IN LISTS folders)
    if(folder IN_LIST backends)
      continue()
    endif()
    if(folder STREQUAL "platform")
      # platform/ without the back ends, unless the layer sees them: link its entries one by one.
      file(GLOB entries CONFIGURE_DEPENDS LIST_DIRECTORIES true RELATIVE "${PROJECT_SOURCE_DIR}/platform"
           "${PROJECT_SOURCE_DIR}/platform/*")
      file(MAKE_DIRECTORY "${view}/platform")
      foreach(entry IN LISTS entries)
        set(hidden TRUE)
        if(NOT "platform/${entry}" IN_LIST backends OR "platform/${entry}" IN_LIST folders)
          set(hidden FALSE)
        endif()
        if(NOT hidden AND NOT entry STREQUAL "CMakeLists.txt")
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
