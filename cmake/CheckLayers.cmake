# The layer rule of the logic libraries, run as a script (cmake -P) at build time:
#   cmake -DSOURCES_FILE=<list> -DWIDGETS_DIR=<QtWidgets include folder> [-DSTAMP=<file>] -P CheckLayers.cmake
# SOURCES_FILE names one source of a logic library a line. Fails, naming each file and header, when
# one of them includes a screen header (a path with a "ui/" folder) or a Qt Widgets header; on
# success touches STAMP when given. A logic library links no Widgets, but a header-only use of a
# widget or a screen would still compile there and tie the rules to the screens.

cmake_minimum_required(VERSION 3.25)

if(NOT SOURCES_FILE OR NOT WIDGETS_DIR)
  message(FATAL_ERROR "CheckLayers.cmake needs SOURCES_FILE and WIDGETS_DIR")
endif()
if(NOT IS_DIRECTORY "${WIDGETS_DIR}")
  message(FATAL_ERROR "CheckLayers.cmake: no Qt Widgets headers in ${WIDGETS_DIR}")
endif()

file(GLOB widget_headers RELATIVE "${WIDGETS_DIR}" "${WIDGETS_DIR}/*")
file(STRINGS "${SOURCES_FILE}" sources)

set(include_line "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"]")
set(offences)
foreach(source IN LISTS sources)
  if(source STREQUAL "" OR NOT EXISTS "${source}")
    continue()
  endif()
  file(STRINGS "${source}" lines REGEX "${include_line}")
  foreach(line IN LISTS lines)
    string(REGEX MATCH "${include_line}" found "${line}")
    set(header "${CMAKE_MATCH_1}")
    if(header MATCHES "(^|/)ui/")
      list(APPEND offences "${source}: includes the screen header \"${header}\"")
    elseif(header MATCHES "^QtWidgets(/|$)" OR header IN_LIST widget_headers)
      list(APPEND offences "${source}: includes the Qt Widgets header <${header}>")
    endif()
  endforeach()
endforeach()

if(offences)
  list(JOIN offences "\n  " text)
  message(FATAL_ERROR "Logic files may not use screens or widgets (move the code to the module's "
                      "ui/ folder, or pass what the logic needs in):\n  ${text}")
endif()
if(STAMP)
  file(TOUCH "${STAMP}")
endif()
