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

# app_add_module(name [LOGIC] SOURCES ... DEPENDS ...): a static library of one module layer
# ("sale_logic", "core_ui"), or an empty one while the layer has no sources yet, so its dependents
# link. A "*_logic" library, or one marked LOGIC (the parts of core_logic), is checked by
# app_check_layers().
function(app_add_module name)
  cmake_parse_arguments(arg "LOGIC" "" "SOURCES;DEPENDS" ${ARGN})
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "app_add_module(${name}): unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  app_expand_sources(sources ${arg_SOURCES})
  app_note_listed(${sources})
  if(arg_LOGIC OR name MATCHES "_logic$")
    set_property(GLOBAL APPEND PROPERTY APP_LOGIC_TARGETS ${name})
    foreach(file ${sources})
      get_filename_component(abs "${file}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
      set_property(GLOBAL APPEND PROPERTY APP_LOGIC_SOURCES "${abs}")
    endforeach()
  endif()
  if(NOT sources)
    set(empty ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(CONFIGURE OUTPUT ${empty} CONTENT "// no sources yet\n") # written only when it changes
    set(sources ${empty})
  endif()
  add_library(${name} STATIC ${sources})
  add_library(app::${name} ALIAS ${name})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/app)
  target_link_libraries(${name} PUBLIC ${arg_DEPENDS})
endfunction()

# The layer rule, checked at build time before any logic library compiles: no source of a logic
# library includes a screen header (a "ui/" folder) or a Qt Widgets header (cmake/CheckLayers.cmake
# says which file and which header). Call once, after every module is added.
function(app_check_layers)
  get_property(targets GLOBAL PROPERTY APP_LOGIC_TARGETS)
  get_property(sources GLOBAL PROPERTY APP_LOGIC_SOURCES)
  get_target_property(qt_dirs Qt6::Widgets INTERFACE_INCLUDE_DIRECTORIES)
  set(widgets_dir)
  foreach(dir ${qt_dirs})
    if(dir MATCHES "/QtWidgets$" AND IS_DIRECTORY "${dir}")
      set(widgets_dir "${dir}")
    endif()
  endforeach()
  if(NOT widgets_dir)
    message(FATAL_ERROR "app_check_layers(): the Qt Widgets headers were not found")
  endif()
  set(list_file "${CMAKE_BINARY_DIR}/logic_sources.txt")
  list(JOIN sources "\n" text)
  file(CONFIGURE OUTPUT "${list_file}" CONTENT "${text}\n" @ONLY)
  set(stamp "${CMAKE_BINARY_DIR}/logic_layers.checked")
  add_custom_command(
    OUTPUT "${stamp}"
    COMMAND ${CMAKE_COMMAND} -DSOURCES_FILE=${list_file} -DWIDGETS_DIR=${widgets_dir}
            -DSTAMP=${stamp} -P ${PROJECT_SOURCE_DIR}/cmake/CheckLayers.cmake
    DEPENDS ${sources} "${list_file}" ${PROJECT_SOURCE_DIR}/cmake/CheckLayers.cmake
    COMMENT "Checking that the logic libraries use no screens or widgets"
    VERBATIM)
  add_custom_target(app_layer_check DEPENDS "${stamp}")
  foreach(target ${targets})
    add_dependencies(${target} app_layer_check)
  endforeach()
  set(APP_QT_WIDGETS_DIR "${widgets_dir}" CACHE INTERNAL "the Qt Widgets headers, for the layer rule")
endfunction()

# app_add_test(name [GUI|DATABASE|SHOTS] [WIDGETS] SOURCES ... DEPENDS ...): one gtest executable,
# discovered by ctest, with the label of its kind (unit, gui, db, shots). Nothing is built while
# SOURCES is empty. DATABASE tests need the private PostgreSQL that `./dev test` starts (PGHOST and
# the template database). SHOTS programs write pictures for people to look at; only `./dev shots`
# runs them. GUI and SHOTS programs, and those marked WIDGETS, get the widget helpers and a
# QApplication; the others link no Widgets.
function(app_add_test name)
  cmake_parse_arguments(arg "GUI;DATABASE;SHOTS;WIDGETS" "" "SOURCES;DEPENDS" ${ARGN})
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "app_add_test(${name}): unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  app_expand_sources(sources ${arg_SOURCES})
  app_note_listed(${sources})
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  if(arg_GUI OR arg_SHOTS OR arg_WIDGETS)
    target_link_libraries(${name} PRIVATE test_main app::test_support_ui)
  else()
    foreach(dependency ${arg_DEPENDS})
      if(dependency MATCHES "_ui$|_wiring$|Widgets")
        message(FATAL_ERROR "app_add_test(${name}): ${dependency} brings Qt Widgets into a logic "
                            "test; mark the test GUI (or WIDGETS) or link the logic library")
      endif()
    endforeach()
    target_link_libraries(${name} PRIVATE test_main_logic app::test_support)
  endif()
  target_link_libraries(${name} PRIVATE ${arg_DEPENDS} GTest::gtest GTest::gmock)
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
