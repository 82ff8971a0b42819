# Shared build settings: warnings per target, GoogleTest from Debian's sources, Wine as test emulator.

function(brantmoor_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual -Wcast-qual -Wformat=2)
  if(WIN32)
    # Win32 W functions take wide strings; keep the build in Unicode mode everywhere.
    target_compile_definitions(${target} PRIVATE UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX)
  endif()
endfunction()

macro(brantmoor_setup_tests)
  if(WIN32)
    # The 32-bit programs run in a 64-bit prefix through WoW64, as on a customer's 64-bit Windows:
    # Wine's launcher `wine` (wine32:i386) with the 64-bit side (wine64) and its wineserver beside it.
    find_program(WINE_LOADER NAMES wine PATHS /usr/lib/wine NO_DEFAULT_PATH)
    find_program(WINE64_LOADER NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
    find_program(WINE_SERVER NAMES wineserver64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
    if(NOT WINE_LOADER OR NOT WINE64_LOADER OR NOT WINE_SERVER)
      message(FATAL_ERROR "the Windows tests need Wine for 32-bit programs in a 64-bit prefix "
                          "(Debian packages wine, wine64 and wine32:i386)")
    endif()
    set(WINE_PREFIX "${CMAKE_BINARY_DIR}/wineprefix")
    configure_file(${PROJECT_SOURCE_DIR}/cmake/wine-run.sh.in ${CMAKE_BINARY_DIR}/wine-run.sh
                   @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                   WORLD_READ WORLD_EXECUTE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run.sh)
  endif()
  set(BRANTMOOR_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources (Debian libgtest-dev)")
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(${BRANTMOOR_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
endmacro()

# brantmoor_add_test(<name> SOURCES ... [LIBS ...] [LABELS ...])
# One test executable whose GoogleTest cases become CTest tests, discovered when CTest runs.
function(brantmoor_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  brantmoor_warnings(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  set(labels ${ARG_LABELS})
  set(timeout 600)
  if(WIN32)
    list(APPEND labels wine)
    set(timeout 240)  # nothing under Wine takes long; a hang in Wine's start-up should not cost ten minutes
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 180
    TEST_LIST ${name}_TESTS
    PROPERTIES TIMEOUT ${timeout})
  # gtest_discover_tests flattens a list of labels; set them after discovery instead.
  brantmoor_discovered_test_properties(${name} LABELS "${labels}")
endfunction()

# brantmoor_discovered_test_properties(<target> <property> <value> ...)
# Sets properties on the tests that discovery finds in <target>, once CTest knows them. Each argument
# stays one argument, so a list value is passed quoted: ENVIRONMENT "A=1;B=2".
function(brantmoor_discovered_test_properties target)
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}_properties.cmake)
  get_property(scripts DIRECTORY PROPERTY BRANTMOOR_PROPERTY_SCRIPTS)
  if(NOT script IN_LIST scripts)
    file(WRITE ${script} "")
    set_property(DIRECTORY APPEND PROPERTY BRANTMOOR_PROPERTY_SCRIPTS ${script})
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
  endif()
  set(properties "")
  math(EXPR last "${ARGC} - 1")
  foreach(i RANGE 1 ${last})
    string(APPEND properties " [==[${ARGV${i}}]==]")
  endforeach()
  file(APPEND ${script}
    "if(${target}_TESTS)\n  set_tests_properties(\${${target}_TESTS} PROPERTIES${properties})\nendif()\n")
endfunction()
