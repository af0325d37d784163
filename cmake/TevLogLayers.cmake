# One library per folder, its dependencies declared in layer order. Every
# library and checked program is recorded here; the target "layers" (part of
# every build) refuses an include that reaches a folder the library does not
# depend on, and a QtWidgets or QtGui header in a library without widgets.

# tevlog_library(NAME [SHARED] [WIDGETS] SOURCES ... [DEPENDS ...])
# The sources are the files of the folder of the calling CMakeLists.txt.
# WIDGETS: this library is a window library (layer 4 and up).
function(tevlog_library name)
  cmake_parse_arguments(L "SHARED;WIDGETS;INTERFACE" "" "SOURCES;DEPENDS" ${ARGN})
  if(L_INTERFACE)
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE project_options ${L_DEPENDS})
  else()
    if(L_SHARED)
      add_library(${name} SHARED ${L_SOURCES})
    else()
      add_library(${name} STATIC ${L_SOURCES})
    endif()
    target_link_libraries(${name} PUBLIC project_options ${L_DEPENDS})
  endif()
  _tevlog_record(${name} "${L_DEPENDS}" "${L_SOURCES}" ${L_WIDGETS})
endfunction()

# tevlog_program(NAME [WIDGETS] SOURCES ... [DEPENDS ...]): an executable
# whose includes are checked like a library's.
function(tevlog_program name)
  cmake_parse_arguments(L "WIDGETS" "" "SOURCES;DEPENDS" ${ARGN})
  add_executable(${name} ${L_SOURCES})
  target_link_libraries(${name} PRIVATE project_options ${L_DEPENDS})
  _tevlog_record(${name} "${L_DEPENDS}" "${L_SOURCES}" ${L_WIDGETS})
endfunction()

function(_tevlog_record name depends sources widgets)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(ours "")
  foreach(d IN LISTS depends)
    if(NOT d MATCHES "::")
      list(APPEND ours ${d})
    endif()
  endforeach()
  string(REPLACE ";" "," ours "${ours}")
  if(widgets)
    set(widgets 1)
  else()
    set(widgets 0)
  endif()
  string(REPLACE ";" "," sources "${sources}")
  set_property(GLOBAL APPEND PROPERTY TEVLOG_LAYERS "${name}|${folder}|${ours}|${widgets}|${sources}")
endfunction()

# Called once at the end of the top-level CMakeLists.txt.
function(tevlog_layer_check)
  get_property(entries GLOBAL PROPERTY TEVLOG_LAYERS)
  get_target_property(widgetDirs Qt6::Widgets INTERFACE_INCLUDE_DIRECTORIES)
  get_target_property(guiDirs Qt6::Gui INTERFACE_INCLUDE_DIRECTORIES)
  set(qtDirs ${widgetDirs} ${guiDirs})
  set(windowDirs "")
  foreach(d IN LISTS qtDirs)
    if(d MATCHES "/Qt(Widgets|Gui)$")
      list(APPEND windowDirs ${d})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES windowDirs)
  set(manifest ${PROJECT_BINARY_DIR}/layers.txt)
  string(REPLACE ";" "\n" text "${entries}")
  file(WRITE ${manifest} "${text}\n")
  string(REPLACE ";" "," guiDirs "${windowDirs}")
  add_custom_target(layers ALL
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR} -DMANIFEST=${manifest} "-DGUI_DIRS=${guiDirs}"
            -P ${PROJECT_SOURCE_DIR}/cmake/CheckLayers.cmake
    COMMENT "Checking the layers" VERBATIM)
endfunction()
