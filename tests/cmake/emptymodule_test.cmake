# A module library without sources yet builds from a placeholder source. Configuring again (as
# `./dev run` and `./dev test` do every time) must leave that placeholder alone, or every program
# that links the library is linked again although nothing changed.
#   cmake -DTARGETS=<AppTargets.cmake> -DWORK=<folder> -DGENERATOR=<generator> -P emptymodule_test.cmake
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/src")
file(WRITE "${WORK}/src/CMakeLists.txt" "cmake_minimum_required(VERSION 3.25)
project(emptymodule LANGUAGES CXX)
include(\"${TARGETS}\")
app_add_module(nothing_logic)
file(CONFIGURE OUTPUT \"\${CMAKE_CURRENT_BINARY_DIR}/main.cpp\" CONTENT \"int main() { return 0; }\\n\")
add_executable(user \${CMAKE_CURRENT_BINARY_DIR}/main.cpp)
target_link_libraries(user PRIVATE nothing_logic)
")

function(run what)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE result
                  OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${what} failed:\n${out}${err}")
  endif()
  set(said "${out}${err}" PARENT_SCOPE)
endfunction()

run("configuring" ${CMAKE_COMMAND} -S src -B build -G "${GENERATOR}")
run("building" ${CMAKE_COMMAND} --build build)
run("configuring again" ${CMAKE_COMMAND} -S src -B build -G "${GENERATOR}")
run("building again" ${CMAKE_COMMAND} --build build -- -d explain)
if(NOT said MATCHES "no work to do")
  message(FATAL_ERROR "a second configure rebuilt the library without sources:\n${said}")
endif()
message(STATUS "a second configure rebuilt nothing")
