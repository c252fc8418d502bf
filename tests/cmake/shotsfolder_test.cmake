# Runs a screenshot program with VENDALIA_SHOTS_DIR naming a folder that does not exist yet, and
# checks that it ends well with its files in that folder. Pictures of a part that needs the
# database are not asked for when the program says it has none.
#   cmake -DPROGRAM=<program> -DWORK=<folder> -DFILES=<a|b> [-DDATABASE_FILES=<c|d>]
#         -P shotsfolder_test.cmake
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK}")
set(folder "${WORK}/not/made/yet")
execute_process(COMMAND ${CMAKE_COMMAND} -E env "VENDALIA_SHOTS_DIR=${folder}" "${PROGRAM}"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} ended with ${result}:\n${output}")
endif()

string(REPLACE "|" ";" expected "${FILES}")
if(DEFINED DATABASE_FILES AND NOT output MATCHES "no PostgreSQL")
  string(REPLACE "|" ";" more "${DATABASE_FILES}")
  list(APPEND expected ${more})
endif()
foreach(name IN LISTS expected)
  if(NOT EXISTS "${folder}/${name}")
    message(FATAL_ERROR "${name} is not in ${folder}:\n${output}")
  endif()
endforeach()
