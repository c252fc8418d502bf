# Runs the folder-circle rule (cmake/CheckFolderCycles.cmake) over small trees, one case each, and
# checks that it refuses exactly the trees whose folders include each other in a circle, naming
# the folders of the circle and no other.
#   cmake -DCHECK=<CheckFolderCycles.cmake> -DWORK=<folder> -P checkfoldercycles_test.cmake
cmake_minimum_required(VERSION 3.25)

# name | the tree's files as "file>included header" pairs, comma-separated | "pass", or the
# folders of the circle | a folder the refusal must not name
set(cases
  "includes that go one way|a/x.h>b/y.h,b/y.h>c/z.h,c/z.h>,a/x.cpp>a/x.h|pass|"
  "a header that is not in the tree|a/x.h>QtCore/QString,a/x.h>b/y.h,b/y.h>|pass|"
  "two folders that include each other|a/x.cpp>b/y.h,b/y.h>,b/y.cpp>a/x.h,a/x.h>|a, b|"
  "a circle of three that a fourth leads into|a/x.h>b/y.h,b/y.h>c/z.h,c/z.h>a/x.h,d/w.h>a/x.h|a, b, c|d")

file(REMOVE_RECURSE "${WORK}")
set(failures)
set(index 0)
foreach(entry IN LISTS cases)
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 name)
  list(GET parts 1 tree)
  list(GET parts 2 expected)
  list(LENGTH parts count)
  set(unnamed "")
  if(count GREATER 3)
    list(GET parts 3 unnamed)
  endif()
  math(EXPR index "${index} + 1")
  set(root "${WORK}/tree${index}")
  string(REPLACE "," ";" pairs "${tree}")
  foreach(pair IN LISTS pairs)
    string(REPLACE ">" ";" ends "${pair}")
    list(GET ends 0 file)
    list(LENGTH ends ends_count)
    set(line "")
    if(ends_count GREATER 1)
      list(GET ends 1 header)
      if(NOT header STREQUAL "")
        set(line "#include \"${header}\"\n")
      endif()
    endif()
    file(APPEND "${root}/${file}" "${line}")
  endforeach()
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${root} -P ${CHECK}
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REGEX REPLACE "[ \t\r\n]+" " " said "${out}${err}")
  if(expected STREQUAL "pass")
    if(NOT result EQUAL 0)
      list(APPEND failures "${name}: refused, but no folders include each other: ${said}")
    endif()
  else()
    string(FIND "${said}" "in a circle: ${expected} " at)
    if(result EQUAL 0)
      list(APPEND failures "${name}: passed, but ${expected} include each other")
    elseif(at EQUAL -1)
      list(APPEND failures "${name}: refused without naming exactly ${expected}: ${said}")
    endif()
    if(NOT unnamed STREQUAL "" AND said MATCHES " ${unnamed}/[a-z]+\\.h ->")
      list(APPEND failures "${name}: names ${unnamed}, which is on no circle: ${said}")
    endif()
  endif()
endforeach()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "The folder-circle rule is wrong:\n  ${text}")
endif()
