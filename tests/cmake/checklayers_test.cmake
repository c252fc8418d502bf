# Runs the layer rule (cmake/CheckLayers.cmake) over small logic files, one case each, and checks
# that it refuses exactly the files that use a screen or a widget and names the header.
#   cmake -DCHECK=<CheckLayers.cmake> -DWIDGETS_DIR=<QtWidgets headers> -DWORK=<folder> -P checklayers_test.cmake
cmake_minimum_required(VERSION 3.25)

# name | what the file includes | "pass", or the text the refusal must contain
set(cases
  "core, gui and network headers|#include \"core/json/row.h\"\n#include <QtGui/QImage>\n#include <QNetworkReply>\n#include <QString>|pass"
  "a widget named in a comment|// #include <QWidget> would tie the rule to a screen\n#include <QObject>|pass"
  "a folder whose name ends in ui|#include \"core/gui/theme.h\"|pass"
  "a widget class header|#include <QLabel>|includes the Qt Widgets header <QLabel>"
  "a header of the widgets module|#include <QtWidgets/QPushButton>|includes the Qt Widgets header <QtWidgets/QPushButton>"
  "the whole widgets module|#include <QtWidgets>|includes the Qt Widgets header <QtWidgets>"
  "a lower-case widget header, spaced|  #  include <qwidget.h>|includes the Qt Widgets header <qwidget.h>"
  "a screen of a module|#include \"sale/ui/sale/salescreen.h\"|includes the screen header \"sale/ui/sale/salescreen.h\""
  "the core's UI kit|#include \"core/ui/kit/theme/theme.h\"|includes the screen header \"core/ui/kit/theme/theme.h\"")

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(failures)
set(index 0)
foreach(entry IN LISTS cases)
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 name)
  list(GET parts 1 includes)
  list(GET parts 2 expected)
  math(EXPR index "${index} + 1")
  set(source "${WORK}/case${index}.cpp")
  string(REPLACE "\\n" "\n" text "${includes}")
  file(WRITE "${source}" "${text}\n\nint unused${index}();\n")
  file(WRITE "${WORK}/case${index}.txt" "${source}\n")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DSOURCES_FILE=${WORK}/case${index}.txt -DWIDGETS_DIR=${WIDGETS_DIR}
            -DSTAMP=${WORK}/case${index}.checked -P ${CHECK}
    RESULT_VARIABLE result
    OUTPUT_VARIABLE out
    ERROR_VARIABLE err)
  string(REGEX REPLACE "[ \t\r\n]+" " " said "${out}${err}")
  if(expected STREQUAL "pass")
    if(NOT result EQUAL 0 OR NOT EXISTS "${WORK}/case${index}.checked")
      list(APPEND failures "${name}: refused, but it uses no screen or widget: ${said}")
    endif()
  else()
    string(FIND "${said}" "case${index}.cpp: ${expected}" at)
    if(result EQUAL 0)
      list(APPEND failures "${name}: passed, but it includes a screen or a widget")
    elseif(at EQUAL -1)
      list(APPEND failures "${name}: refused without naming the file and \"${expected}\": ${said}")
    elseif(EXISTS "${WORK}/case${index}.checked")
      list(APPEND failures "${name}: refused, but marked as checked")
    endif()
  endif()
endforeach()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "The layer rule is wrong:\n  ${text}")
endif()
message(STATUS "The layer rule refused exactly the files that use a screen or a widget")
