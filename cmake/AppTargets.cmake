# Module libraries, tests and benchmarks of the project.

# app_add_module(name SOURCES ... DEPENDS ...): a static library of one module layer ("sale_logic", "core_ui").
function(app_add_module name)
  cmake_parse_arguments(arg "" "" "SOURCES;DEPENDS" ${ARGN})
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "app_add_module(${name}): unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT arg_SOURCES)
    # A layer whose folders are still empty builds as an empty library, so its dependents link.
    set(empty ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${empty} "// no sources yet\n")
    set(arg_SOURCES ${empty})
  endif()
  add_library(${name} STATIC ${arg_SOURCES})
  add_library(app::${name} ALIAS ${name})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/app)
  target_link_libraries(${name} PUBLIC ${arg_DEPENDS})
endfunction()

# app_add_test(name [GUI|DATABASE] SOURCES ... DEPENDS ...): one gtest executable, discovered by ctest.
# DATABASE tests need the private PostgreSQL that `./dev test` starts (PGHOST and the template database).
function(app_add_test name)
  cmake_parse_arguments(arg "GUI;DATABASE" "" "SOURCES;DEPENDS" ${ARGN})
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "app_add_test(${name}): unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE test_main app::test_support ${arg_DEPENDS} GTest::gtest GTest::gmock)
  set(labels unit)
  if(arg_GUI)
    set(labels gui)
  elseif(arg_DATABASE)
    set(labels db)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 TEST_PREFIX "${name}."
    PROPERTIES LABELS "${labels}" ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# app_add_bench(name SOURCES ... DEPENDS ...): a Google Benchmark program; built, never run by ctest.
function(app_add_bench name)
  cmake_parse_arguments(arg "" "" "SOURCES;DEPENDS" ${ARGN})
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_DEPENDS} benchmark::benchmark)
endfunction()
