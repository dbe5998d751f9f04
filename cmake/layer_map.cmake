# The layers of the game, lowest first: the one map that the build's include views
# (layers.cmake) and the include check (check_layers.cmake) both read, so that they cannot drift.
#
#   NB_LAYERS                  every layer, lowest first
#   NB_LAYER_<name>_FOLDERS    the folders (relative to the project root) that make up the layer
#   NB_LAYER_<name>_SEES       the lower layers it may include; it always sees its own folders
#
# platform/sdl and platform/net are the back ends: the desktop front end and the network clients.
# They stand on the runtime and only the top may reach them, so that every screen stays headless.

set(NB_LAYERS platform backends core services activities practice parental screens app)

set(NB_LAYER_platform_FOLDERS platform)
set(NB_LAYER_platform_SEES "")

set(NB_LAYER_backends_FOLDERS platform/sdl platform/net)
set(NB_LAYER_backends_SEES platform)

set(NB_LAYER_core_FOLDERS core)
set(NB_LAYER_core_SEES platform)

set(NB_LAYER_services_FOLDERS services)
set(NB_LAYER_services_SEES platform core)

set(NB_LAYER_activities_FOLDERS activities)
set(NB_LAYER_activities_SEES platform core services)

# The practice tests stand on the activities' drag core and question blocks; the parental area on
# the services (connectivity). Neither sees the other.
set(NB_LAYER_practice_FOLDERS practice)
set(NB_LAYER_practice_SEES platform core services activities)

set(NB_LAYER_parental_FOLDERS parental)
set(NB_LAYER_parental_SEES platform core services)

set(NB_LAYER_screens_FOLDERS screens)
set(NB_LAYER_screens_SEES platform core services activities practice parental)

set(NB_LAYER_app_FOLDERS app)
set(NB_LAYER_app_SEES platform backends core services activities practice parental screens)

# The folders a layer may include from: its own and those of every layer it sees.
function(nb_layer_visible_folders layer out)
  set(folders ${NB_LAYER_${layer}_FOLDERS})
  foreach(seen IN LISTS NB_LAYER_${layer}_SEES)
    list(APPEND folders ${NB_LAYER_${seen}_FOLDERS})
  endforeach()
  set(${out} ${folders} PARENT_SCOPE)
endfunction()
