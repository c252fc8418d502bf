# Module libraries, tests and benchmarks of the project.

# Source lists are written one feature folder a line: an entry ending in "/" names the folder of the
# entries after it, so
#   SOURCES  cart/  cart.cpp cart.h  cartline.cpp cartline.h
#            promotions/  promotionengine.cpp promotionengine.h
# lists cart/cart.cpp, cart/cart.h, ... relative to the CMakeLists that calls. "./" goes back to the top.
function(app_expand_sources out)
  set(prefix "")
  set(files)
  foreach(item ${ARGN})
    if(item MATCHES "/$")
      if(item STREQUAL "./")
        set(prefix "")
      else()
        set(prefix "${item}")
      endif()
    else()
      list(APPEND files "${prefix}${item}")
    endif()
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# Every listed file, by absolute path, so app_check_listed() can find the ones nobody listed.
function(app_note_listed)
  foreach(file ${ARGN})
    get_filename_component(abs "${file}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    set_property(GLOBAL APPEND PROPERTY APP_LISTED_SOURCES "${abs}")
  endforeach()
endfunction()

# Fails the configure step when a .cpp or .h under `dir` is in no target's list: a file that was
# added or moved without its CMake line would otherwise silently leave the build.
function(app_check_listed dir)
  get_property(listed GLOBAL PROPERTY APP_LISTED_SOURCES)
  file(GLOB_RECURSE present CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.h")
  set(missing)
  foreach(file ${present})
    list(FIND listed "${file}" at)
    if(at EQUAL -1)
      file(RELATIVE_PATH rel "${PROJECT_SOURCE_DIR}" "${file}")
      list(APPEND missing "${rel}")
    endif()
  endforeach()
  if(missing)
    list(JOIN missing "\n  " text)
    message(FATAL_ERROR "These files are in no source list (add each to its folder's line in the "
                        "CMakeLists.txt of its module):\n  ${text}")
  endif()
endfunction()

# app_add_module(name SOURCES ... DEPENDS ...): a static library of one module layer ("sale_logic",
# "core_ui"), or an empty one while the layer has no sources yet, so its dependents link.
function(app_add_module name)
  cmake_parse_arguments(arg "" "" "SOURCES;DEPENDS" ${ARGN})
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "app_add_module(${name}): unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  app_expand_sources(sources ${arg_SOURCES})
  app_note_listed(${sources})
  if(NOT sources)
    set(empty ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${empty} "// no sources yet\n")
    set(sources ${empty})
  endif()
  add_library(${name} STATIC ${sources})
  add_library(app::${name} ALIAS ${name})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/app)
  target_link_libraries(${name} PUBLIC ${arg_DEPENDS})
endfunction()

# app_add_test(name [GUI|DATABASE|SHOTS] SOURCES ... DEPENDS ...): one gtest executable, discovered
# by ctest, with the label of its kind (unit, gui, db, shots). Nothing is built while SOURCES is empty.
# DATABASE tests need the private PostgreSQL that `./dev test` starts (PGHOST and the template database).
# SHOTS programs write pictures for people to look at; only `./dev shots` runs them.
function(app_add_test name)
  cmake_parse_arguments(arg "GUI;DATABASE;SHOTS" "" "SOURCES;DEPENDS" ${ARGN})
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "app_add_test(${name}): unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  app_expand_sources(sources ${arg_SOURCES})
  app_note_listed(${sources})
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE test_main app::test_support ${arg_DEPENDS} GTest::gtest GTest::gmock)
  set(labels unit)
  if(arg_SHOTS)
    set(labels shots)
  elseif(arg_GUI)
    set(labels gui)
  elseif(arg_DATABASE)
    set(labels db)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 TEST_PREFIX "${name}."
    PROPERTIES LABELS "${labels}" ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  # Beside one process per case, the whole program once in one process, so a case that depends on
  # what an earlier one left behind (or breaks a later one) shows.
  if(NOT arg_SHOTS)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES LABELS "${labels};whole"
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
endfunction()

# app_add_bench(name SOURCES ... DEPENDS ...): a Google Benchmark program; built, never run by ctest.
function(app_add_bench name)
  cmake_parse_arguments(arg "" "" "SOURCES;DEPENDS" ${ARGN})
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_DEPENDS} benchmark::benchmark)
endfunction()
